// The two small choice dialogs of the import commands: a label, one
// drop-down list (control 1124) with its first entry selected, OK and
// "キャンセル". CImportCsvOptionDlg chooses the own CSV's separator (shared
// with the CSV export); CImportCsvAppDlg the program whose listing is read.
#pragma once

#include <vector>

#include "ui/DialogBase.h"

class wxChoice;

namespace hdx {

class ImportChoiceDlg : public DialogBase {
 public:
  enum : int { IDC_CHOICE = 1124 };

 protected:
  ImportChoiceDlg(wxWindow* parent, const wchar_t* title, const wchar_t* label,
                  const std::vector<const wchar_t*>& entries, const wxSize& dialogUnits);
  // The selected entry when OK was pressed, from 0.
  int Chosen() const { return m_chosen; }

 private:
  wxChoice* m_choice = nullptr;
  int m_chosen = 0;
};

}  // namespace hdx

class CImportCsvOptionDlg : public hdx::ImportChoiceDlg {
 public:
  explicit CImportCsvOptionDlg(wxWindow* parent);
  // After OK: 0 comma, 1 TAB.
  int SeparatorIndex() const { return Chosen(); }
};

class CImportCsvAppDlg : public hdx::ImportChoiceDlg {
 public:
  enum : int { kVirtualCdRomCase = 1, kMediaStencil = 2 };
  explicit CImportCsvAppDlg(wxWindow* parent);
  // After OK: kVirtualCdRomCase or kMediaStencil.
  int Program() const { return Chosen() + 1; }
};
