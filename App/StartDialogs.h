// The three small dialogs of the start: where the settings file goes on the
// very first start (CMakeConfigDlg), the what's-new notices (CAnnounceDlg)
// and the about box (CAboutDlg). UI thread only.
#pragma once

#include <string>
#include <vector>

#include "ui/DialogBase.h"

class wxRadioButton;
class wxTextCtrl;

namespace libfqx_app {
class AppSys;
}

class CMakeConfigDlg : public DialogBase {
 public:
  enum : int { IDC_PLACE_APPDATA = 1116, IDC_PLACE_USER = 1117, IDC_PLACE_PROGRAM = 1118, IDC_PLACE_PATH = 1119 };

  CMakeConfigDlg(wxWindow* parent, const libfqx_app::AppSys& sys);
  // The place chosen: 0, 1 or 2; 0 when the dialog was closed without OK.
  int GetPlace() const { return m_place; }

 private:
  void ShowPath(int place);

  const libfqx_app::AppSys& m_sys;
  wxRadioButton* m_buttons[3] = {};
  wxTextCtrl* m_path = nullptr;
  int m_place = 0;
};

class CAnnounceDlg : public DialogBase {
 public:
  enum : int { IDC_ANNOUNCE_TEXT = 1115 };
  CAnnounceDlg(wxWindow* parent, std::vector<std::wstring> lines);
  wxTextCtrl* Text() const { return m_text; }

 private:
  wxTextCtrl* m_text = nullptr;
};

class CAboutDlg : public DialogBase {
 public:
  explicit CAboutDlg(wxWindow* parent);
};

// Collects the pending notices from the settings file (marking them read)
// and shows them, when there are any, in CAnnounceDlg.
void ShowAnnouncements(wxWindow* parent);
