// The column sets dialog: makes, changes and removes the named column sets
// on copies, and hands them back on OK. The rules live in ColumnSetEditor;
// questions go through the installed Prompter.
#pragma once

#include <vector>

#include "Columns/ColumnSetEditor.h"
#include "ui/DialogBase.h"

class wxChoice;
class wxTextCtrl;

class CColumnSetDlg : public DialogBase {
 public:
  enum : int {
    IDC_COMBO_SET = 1324,
    IDC_BUTTON_NEW = 1325,
    IDC_BUTTON_DELETE = 1322,
    IDC_BUTTON_BROWSE = 1323,
    IDC_BUTTON_UPDATE = 1327,
    IDC_EDIT_COLUMNS = 1326,
  };

  // `sets` (the settings' named column sets) is read now and replaced on
  // OK only; it must outlive the dialog.
  CColumnSetDlg(wxWindow* parent, std::vector<hdx::ColumnSettingPtr>& sets);

  const ColumnSetEditor& Editor() const { return m_editor; }

 private:
  void OnSelChangeSet(wxCommandEvent& event);
  void OnNew(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  void OnUpdateSet(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);

  // Adds a name where the sorted list wants it and returns its position.
  int AddSorted(const wxString& name);
  std::wstring SelectedName() const;

  std::vector<hdx::ColumnSettingPtr>& m_target;
  ColumnSetEditor m_editor;
  wxChoice* m_combo = nullptr;
  wxTextCtrl* m_text = nullptr;
};
