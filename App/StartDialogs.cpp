/*
 * Builds the start-up dialogs on a shared dialog base: a settings-place chooser, a read-only
 * notice viewer and an about box. The chooser shows the folder path for the selected place and
 * records the choice when OK is pressed. ShowAnnouncements gathers pending notices through the
 * profile update and opens the viewer only when there are any.
 */
#include "App/StartDialogs.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "App/Announcements.h"
#include "App/Profile.h"
#include "libfqx/app/fqx_app_sys.h"

CMakeConfigDlg::CMakeConfigDlg(wxWindow* parent, const libfqx_app::AppSys& sys)
    : DialogBase(parent, L"初期設定 - Harrowdex", false), m_sys(sys) {
  Content()->Add(new wxStaticText(this, wxID_ANY, L"設定ファイルを作成する場所を指定してください。"), 0, wxBOTTOM, 8);
  const wchar_t* labels[3] = {L"ユーザーのアプリケーションデータフォルダ（推奨）", L"実行ファイルがあるフォルダ + ユーザー名",
                              L"実行ファイルがあるフォルダ"};
  for (int i = 0; i < 3; ++i) {
    // Button i gets id IDC_PLACE_APPDATA + i, and wxRB_GROUP on the first button makes the three
    // mutually exclusive.
    m_buttons[i] = new wxRadioButton(this, IDC_PLACE_APPDATA + i, labels[i], wxDefaultPosition, wxDefaultSize,
                                     i == 0 ? wxRB_GROUP : 0);
    Content()->Add(m_buttons[i], 0, wxBOTTOM, 4);
    // The button index is used directly as the place number, so the order of the labels must
    // follow the place numbers used by GetFolderPath.
    m_buttons[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { ShowPath(i); });
  }
  m_path = new wxTextCtrl(this, IDC_PLACE_PATH, wxString(), wxDefaultPosition, wxSize(420, -1), wxTE_READONLY);
  Content()->Add(m_path, 0, wxEXPAND | wxTOP, 4);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}}), 0, wxEXPAND | wxTOP, 8);
  // Setting the value in code sends no radio event, so the path for place 0 is filled in by the
  // explicit call that follows.
  m_buttons[0]->SetValue(true);
  ShowPath(0);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_place = 0;
    // Only one button in the group can be checked, so the loop finds exactly that one.
    for (int i = 0; i < 3; ++i) {
      if (m_buttons[i]->GetValue()) m_place = i;
    }
    EndModal(wxID_OK);
  }, wxID_OK);
  // Closing without OK keeps place 0, the recommended one.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
    m_place = 0;
    EndModal(wxID_CANCEL);
  });
  FinishLayout(wxSize(250, 100));
}

// ChangeValue fills the read-only field without sending a text event.
void CMakeConfigDlg::ShowPath(int place) { m_path->ChangeValue(m_sys.GetFolderPath(place)); }

CAnnounceDlg::CAnnounceDlg(wxWindow* parent, std::vector<std::wstring> lines)
    : DialogBase(parent, L"お知らせ", false) {
  m_text = new wxTextCtrl(this, IDC_ANNOUNCE_TEXT, wxString(), wxDefaultPosition, wxSize(560, 300),
                          wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
  Content()->Add(m_text, 1, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}}), 0, wxEXPAND | wxTOP, 8);
  for (const std::wstring& line : lines) {
    // The lines carry the Windows line ends; the field wants its own.
    std::wstring text = line;
    // Each CRLF becomes LF, for example "a\r\nb\r\n" becomes "a\nb\n"; a lone \r or \n is left as
    // it is.
    for (size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.replace(at, 2, L"\n");
    // The lines are appended one after another with no separator, so each line has to end with its
    // own line break.
    m_text->AppendText(text);
  }
  // Each line is appended with the caret brought into view, so the dialog
  // opens at the end of the text; once shown, as a field laid out only
  // then scrolls only then.
  const auto toEnd = [this] {
    m_text->SetInsertionPointEnd();
    m_text->ShowPosition(m_text->GetLastPosition());
  };
  toEnd();
  // Skip lets the base class still handle the show event. CallAfter postpones the scroll until the
  // shown dialog has done its layout.
  Bind(wxEVT_SHOW, [this, toEnd](wxShowEvent& e) {
    e.Skip();
    if (e.IsShown()) CallAfter(toEnd);
  });
  FinishLayout(wxSize(300, 150));
}

CAboutDlg::CAboutDlg(wxWindow* parent) : DialogBase(parent, L"バージョン情報 Harrowdex", false) {
  Content()->Add(new wxStaticText(this, wxID_ANY, L"Harrowdex"), 0, wxBOTTOM, 6);
  Content()->Add(new wxStaticText(this, wxID_ANY, L"Copyright (C) Fernquill software"), 0, wxBOTTOM, 6);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}}), 0, wxEXPAND | wxTOP, 8);
  FinishLayout(wxSize(180, 60));
}

void ShowAnnouncements(wxWindow* parent) {
  std::vector<std::wstring> lines;
  // The notices are collected inside UpdateProfile, so marking them read is written to the profile
  // even when the dialog is never opened.
  hdx::UpdateProfile([&](IniFile& ini) { lines = hdx::CollectAnnouncements(ini); });
  if (lines.empty()) return;
  CAnnounceDlg dialog(parent, std::move(lines));
  dialog.ShowModal();
}
