// The Prompter of the program: wx message dialogs, the one-line text
// dialog, pop-up menus and the native choosers. Each question is shown over
// the window the user works in: the focused window's top-level window, else
// the modal dialog shown last, else the main window.
#pragma once

#include "Main/Prompter.h"

class wxWindow;

namespace hdx {

class WxPrompter : public Prompter {
 public:
  MessageAnswer Message(const std::wstring& text, const std::wstring& caption, MessageButtons buttons,
                        MessageIcon icon) override;
  bool InputText(const std::wstring& caption, bool password, std::wstring* text) override;
  int PopupMenu(const std::vector<PopupMenuEntry>& menu) override;
  bool ChooseFile(const FileChooserRequest& request, std::wstring* path) override;
  bool ChooseFolder(const std::wstring& title, const std::wstring& start, std::wstring* path) override;
  bool ChooseFont(LogFontW* font) override;
  bool ChooseColour(COLORREF* colour) override;

  // The window questions are shown over; may be null.
  static wxWindow* ActiveOwner();
};

}  // namespace hdx
