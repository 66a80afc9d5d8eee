/*
 * Keeps tool bars and a command image list without owning them, and looks up each command's image.
 * FindImage searches every tool bar in the order added and then the command list; FindBitmap turns
 * the result into a bitmap; Append attaches that bitmap while building a normal item.
 */
#include "ui/FqxMfcCustomMainMenu.h"

#include <wx/imaglist.h>

#include <algorithm>

namespace fqx {

void FqxMfcCustomMainMenu::AddToolbar(const wxImageList* images, std::vector<std::pair<int, int>> buttons) {
  m_toolbars.push_back(Toolbar{images, std::move(buttons)});
}

void FqxMfcCustomMainMenu::SetCommandImages(const wxImageList* images, std::vector<int> commandIds) {
  m_commandImages = images;
  m_commandIds = std::move(commandIds);
}

int FqxMfcCustomMainMenu::FindImage(int commandId, const wxImageList** list) const {
  if (list) *list = nullptr;
  for (const Toolbar& bar : m_toolbars) {
    for (const auto& [id, image] : bar.buttons) {
      if (id != commandId) continue;
      if (list) *list = bar.images;
      return image;
    }
  }
  // Reached only when no tool bar carries the command. The id's position is the image index, so
  // the third id in the list takes image 2.
  const auto it = std::find(m_commandIds.begin(), m_commandIds.end(), commandId);
  if (it == m_commandIds.end()) return -1;
  if (list) *list = m_commandImages;
  return static_cast<int>(it - m_commandIds.begin());
}

wxBitmap FqxMfcCustomMainMenu::FindBitmap(int commandId) const {
  const wxImageList* list = nullptr;
  const int image = FindImage(commandId, &list);
  // A missing list or an index outside the list gives wxNullBitmap, which Append treats as having
  // no icon.
  if (!list || image < 0 || image >= list->GetImageCount()) return wxNullBitmap;
  return list->GetBitmap(image);
}

wxMenuItem* FqxMfcCustomMainMenu::Append(wxMenu* menu, int id, const wxString& text, wxItemKind kind) {
  auto* item = new wxMenuItem(menu, id, text, wxString(), kind);
  if (kind == wxITEM_NORMAL) {
    // GTK takes the image only from an item not yet in its menu.
    const wxBitmap bitmap = FindBitmap(id);
    if (bitmap.IsOk()) item->SetBitmap(bitmap);
  }
  return menu->Append(item);
}

}  // namespace fqx
