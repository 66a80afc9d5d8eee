// The preset manager: the list of saved make-catalog presets with "新規",
// "編集", "削除" and "名前変更", and the details of the selected one. Works on a
// copy (PresetManagerModel); OK saves it, and a failed save keeps the
// dialog open. UI thread only.
#pragma once

#include "Catalog/Task/PresetManagerModel.h"
#include "ui/DialogBase.h"

class CCustomListCtrl;
class HDXDoc;
class wxListBox;

class CPresetManageDlg : public DialogBase {
 public:
  enum : int {
    IDC_PRESET_LIST = 1130,
    IDC_NEW = 1121,
    IDC_EDIT = 1136,
    IDC_DELETE = 1137,
    IDC_RENAME = 1139,
    IDC_DETAILS = 1138,
  };

  // `doc` (may be null) gives the preset editor its categories; it and the
  // system object outlive the dialog.
  CPresetManageDlg(wxWindow* parent, HDXDoc* doc);

  hdx::PresetManagerModel& Model() { return m_model; }
  wxListBox* Names() const { return m_names; }
  CCustomListCtrl* Details() const { return m_details; }

 private:
  void FillNames();
  void ShowDetails(int index);
  void OnCommand(wxCommandEvent& event);

  hdx::PresetManagerModel m_model;
  wxListBox* m_names = nullptr;
  CCustomListCtrl* m_details = nullptr;
};
