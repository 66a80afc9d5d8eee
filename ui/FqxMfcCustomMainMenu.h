// The icons of the main menu's commands. GTK draws its menus itself and has
// no owner-drawn items, so the menu is native and each command item gets
// its icon as a bitmap when it is made; this class keeps the look-up that
// chooses the icon: the first tool bar whose buttons carry the command
// lends the button's image, else the command's place in the command list
// names an image of the command image list. Check items keep the native
// check mark (GTK shows no image beside it). UI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/menu.h>

#include <utility>
#include <vector>

class wxImageList;

namespace fqx {

class FqxMfcCustomMainMenu {
 public:
  // A tool bar's images and its buttons as (command id, image index);
  // tool bars are searched in the order they were added. Not owned.
  void AddToolbar(const wxImageList* images, std::vector<std::pair<int, int>> buttons);
  // The command image list (16 x 16) and the commands that take their
  // image from it, the image index being the id's position. Not owned.
  void SetCommandImages(const wxImageList* images, std::vector<int> commandIds);

  // The image index of the command and, in `*list`, the list it is in;
  // -1 (and null) when the command has none.
  int FindImage(int commandId, const wxImageList** list) const;
  wxBitmap FindBitmap(int commandId) const;

  // Appends a command to `menu`, with its icon when it has one and is a
  // normal item.
  wxMenuItem* Append(wxMenu* menu, int id, const wxString& text, wxItemKind kind = wxITEM_NORMAL);

 private:
  struct Toolbar {
    const wxImageList* images;
    std::vector<std::pair<int, int>> buttons;
  };
  std::vector<Toolbar> m_toolbars;
  const wxImageList* m_commandImages = nullptr;
  std::vector<int> m_commandIds;
};

}  // namespace fqx
