/*
 * Answers the program's questions with wx dialogs and menus. Each method takes its owner from
 * ActiveOwner and runs a modal dialog; on OK it writes the answer through its pointer and returns
 * true, else it leaves that pointer's target untouched and returns false. PopupMenu builds its
 * menu recursively through AddEntries, with texts aligned by MenuTexts.
 */
#include "ui/WxPrompter.h"

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <memory>

#include "ui/SimpleInputTextDlg.h"
#include "ui/WxColours.h"
#include "util/FontConvert.h"

namespace hdx {
namespace {

long MessageStyle(MessageButtons buttons, MessageIcon icon) {
  long style = 0;
  switch (buttons) {
    case MessageButtons::Ok: style = wxOK; break;
    case MessageButtons::OkCancel: style = wxOK | wxCANCEL; break;
    case MessageButtons::YesNo: style = wxYES_NO; break;
    case MessageButtons::YesNoCancel: style = wxYES_NO | wxCANCEL; break;
    // The default-No variant keeps the same two buttons and only moves the default.
    case MessageButtons::YesNoDefaultNo: style = wxYES_NO | wxNO_DEFAULT; break;
  }
  switch (icon) {
    case MessageIcon::None: style |= wxICON_NONE; break;
    case MessageIcon::Information: style |= wxICON_INFORMATION; break;
    case MessageIcon::Warning: style |= wxICON_WARNING; break;
    case MessageIcon::Error: style |= wxICON_ERROR; break;
    case MessageIcon::Question: style |= wxICON_QUESTION; break;
  }
  return style;
}

// The label, and the detail after a gap of blanks that lines the details up
// as far as the menu font allows.
std::vector<std::wstring> MenuTexts(const std::vector<PopupMenuEntry>& entries) {
  // The widest label among entries that have a detail: with "Open" and "Save as" both detailed,
  // the widest is 7, "Open" gets 7 - 4 + 4 = 7 blanks and "Save as" 4, so both details begin at
  // character 11.
  size_t widest = 0;
  for (const PopupMenuEntry& e : entries)
    if (!e.detail.empty()) widest = std::max(widest, e.label.size());
  std::vector<std::wstring> texts;
  for (const PopupMenuEntry& e : entries)
    texts.push_back(e.detail.empty() ? e.label : e.label + std::wstring(widest - e.label.size() + 4, L' ') + e.detail);
  return texts;
}

void AddEntries(wxMenu& menu, const std::vector<PopupMenuEntry>& entries) {
  const std::vector<std::wstring> texts = MenuTexts(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    const PopupMenuEntry& e = entries[i];
    const std::wstring& text = texts[i];
    // A submenu takes precedence over the entry's other fields; release hands its ownership to the
    // parent menu.
    if (!e.submenu.empty()) {
      auto sub = std::make_unique<wxMenu>();
      AddEntries(*sub, e.submenu);
      menu.AppendSubMenu(sub.release(), text);
    } else if (e.id <= 0 && e.label.empty()) {
      menu.AppendSeparator();
    } else if (e.checked) {
      // A checked entry becomes a check item, enabled by its id after it is added.
      menu.AppendCheckItem(e.id, text)->Check(true);
      menu.Enable(e.id, e.enabled);
    } else {
      menu.Append(e.id, text)->Enable(e.enabled);
    }
  }
}

}  // namespace

// The focused window's top-level parent comes first, then the last modal dialog in the top-level
// list, then the application's top window; without an application it is null.
wxWindow* WxPrompter::ActiveOwner() {
  if (wxWindow* focus = wxWindow::FindFocus()) {
    if (wxWindow* top = wxGetTopLevelParent(focus)) return top;
  }
  wxWindow* modal = nullptr;
  for (wxWindow* w : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(w);  // wxDynamicCast casts before it checks
    if (dialog && dialog->IsModal()) modal = dialog;
  }
  if (modal) return modal;
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

MessageAnswer WxPrompter::Message(const std::wstring& text, const std::wstring& caption,
                                  MessageButtons buttons, MessageIcon icon) {
  // An empty caption falls back to the application's display name.
  wxMessageDialog dialog(ActiveOwner(), text, caption.empty() ? wxTheApp->GetAppDisplayName() : wxString(caption),
                         MessageStyle(buttons, icon));
  switch (dialog.ShowModal()) {
    case wxID_OK: return MessageAnswer::Ok;
    case wxID_YES: return MessageAnswer::Yes;
    case wxID_NO: return MessageAnswer::No;
    default: break;
  }
  // Any other result, a cancel or a closed box, becomes Cancel, or No for the button sets that
  // have no Cancel.
  const bool noCancel = buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo;
  return noCancel ? MessageAnswer::No : MessageAnswer::Cancel;
}

bool WxPrompter::InputText(const std::wstring& caption, bool password, std::wstring* text) {
  CSimpleInputTextDlg dialog(ActiveOwner());
  dialog.m_caption = caption;
  dialog.m_text = *text;
  // The dialog's switch is an int: non-zero hides the text.
  dialog.m_password = password ? 1 : 0;
  if (dialog.ShowModal() != wxID_OK) return false;
  *text = dialog.m_text;
  return true;
}

int WxPrompter::PopupMenu(const std::vector<PopupMenuEntry>& entries) {
  wxWindow* owner = ActiveOwner();
  if (!owner) return 0;
  wxMenu menu;
  AddEntries(menu, entries);
  const int chosen = owner->GetPopupMenuSelectionFromUser(menu);
  // A dismissed menu gives wxID_NONE, reported as 0.
  return chosen == wxID_NONE ? 0 : chosen;
}

bool WxPrompter::ChooseFile(const FileChooserRequest& request, std::wstring* path) {
  // Opening requires an existing file; the overwrite prompt applies only to saving.
  long style = request.save ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (request.save && request.overwritePrompt) style |= wxFD_OVERWRITE_PROMPT;
  // An empty filter falls back to wx's default wildcard.
  wxFileDialog dialog(ActiveOwner(), request.title, request.folder, request.fileName,
                      request.filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wxString(request.filter),
                      style);
  if (dialog.ShowModal() != wxID_OK) return false;
  *path = dialog.GetPath().ToStdWstring();
  return true;
}

bool WxPrompter::ChooseFolder(const std::wstring& title, const std::wstring& start, std::wstring* path) {
  // Only an existing folder can be chosen.
  wxDirDialog dialog(ActiveOwner(), title, start, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  *path = dialog.GetPath().ToStdWstring();
  return true;
}

bool WxPrompter::ChooseFont(LogFontW* font) {
  // The chooser speaks points: it opens at the size the record is told in.
  wxFont initial = FontFromLogFont(*font);
  initial.SetPointSize(LogFontPoints(*font));
  wxFontData data;
  data.SetInitialFont(initial);
  wxFontDialog dialog(ActiveOwner(), data);
  if (dialog.ShowModal() != wxID_OK) return false;
  *font = ChosenLogFont(*font, dialog.GetFontData().GetChosenFont());
  return true;
}

bool WxPrompter::ChooseColour(COLORREF* colour) {
  wxColourData data;
  // The colour record, red in its low byte, is converted both ways through WxColours.
  data.SetColour(ToWxColour(*colour));
  wxColourDialog dialog(ActiveOwner(), &data);
  if (dialog.ShowModal() != wxID_OK) return false;
  *colour = FromWxColour(dialog.GetColourData().GetColour());
  return true;
}

}  // namespace hdx
