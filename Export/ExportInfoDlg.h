// The output-settings dialog "出力設定" before an export (template 180:
// every column switch) or a printout (template 226: Name, Size, Update Time
// and the time format): the target (all catalogs, the checked catalogs of
// the list, or the search result), the switches, the time format. OK
// ("次へ") writes the target into the system object, and only then; the
// caller copies the switches out of m_fields.
#pragma once

#include <array>

#include "Export/ExportSettings.h"
#include "Export/OutputTarget.h"
#include "ui/DialogBase.h"

class CCustomListCtrl;
class HDXDoc;
class wxCheckBox;
class wxChoice;
class wxListEvent;
class wxRadioButton;

class CExportInfoDlg : public DialogBase {
 public:
  enum : int {
    kExportTemplate = 180,
    kPrintTemplate = 226,
    IDC_CATALOG_LIST = 1054,
    IDC_ALL_CATALOGS = 1057,
    IDC_CHOOSE_CATALOGS = 1058,
    IDC_SELECT_ALL = 1059,
    IDC_DESELECT_ALL = 1060,
    IDC_SEARCH_RESULT = 1112,
    IDC_TIME_FORMAT = 1232,
  };
  // The check box of each switch, in switch order (0: the time format list).
  static constexpr std::array<int, hdx::kExportSwitchCount> kSwitchIds = {
      1061, 1062, 1224, 1111, 1132, 1222, 0, 1225, 1227, 1226, 1228, 1229, 1230, 1233, 1235, 1237, 1234};

  CExportInfoDlg(wxWindow* parent, HDXDoc& doc, bool printMode, const hdx::ExportSwitches& fields);

  // The switches after OK; the ones not shown keep the caller's values.
  hdx::ExportSwitches m_fields;
  HDXDoc& m_doc;
  int m_sortColumn = 0;
  bool m_sortAscending = true;
  const bool m_printMode;

  CCustomListCtrl* List() const { return m_list; }
  wxCheckBox* SwitchBox(int field) const { return m_boxes[static_cast<size_t>(field)]; }

 private:
  void OnInitDialog();
  void SortCatalogRows();
  void EnableCatalogList(bool enable);
  void OnChooseCatalogs(wxCommandEvent&);
  void OnAllOrSearchResult(wxCommandEvent&);
  void OnSelectAll(wxCommandEvent&);
  void OnDeselectAll(wxCommandEvent&);
  void OnColumnClick(wxListEvent& event);
  void OnOK(wxCommandEvent&);
  // The target as the dialog shows it; false for chosen catalogs of which
  // none is checked.
  bool ApplyTarget(hdx::OutputChoice* choice) const;
  void ReadFields();

  CCustomListCtrl* m_list = nullptr;
  wxRadioButton* m_all = nullptr;
  wxRadioButton* m_chosen = nullptr;
  wxRadioButton* m_searchResult = nullptr;
  wxChoice* m_timeFormat = nullptr;
  std::array<wxCheckBox*, hdx::kExportSwitchCount> m_boxes{};
};

// "エクスポート - HTML形式": the colour scheme ("標準" or "黒"), the first
// one selected each time.
class CExportHtmlOptionDlg : public DialogBase {
 public:
  enum : int { IDC_SCHEME = 1110 };
  explicit CExportHtmlOptionDlg(wxWindow* parent);
  int m_scheme = 0;

 private:
  wxChoice* m_choice = nullptr;
};
