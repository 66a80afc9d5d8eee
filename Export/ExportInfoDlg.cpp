/*
 * Builds the output-settings dialog in code. It has a target box (three radio buttons and a
 * checkable catalog list with select/deselect buttons), a grid of column check boxes, a
 * time-format choice and the button row. The constructor lays out and binds the controls, then
 * OnInitDialog loads m_fields into the boxes, lists every catalog checked and sorts the list. OnOK
 * reads both target and switches, but stores the target and closes only when the target is
 * complete. CExportHtmlOptionDlg is a one-choice dialog whose OK keeps the selected scheme.
 */
#include "Export/ExportInfoDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "View/CatalogListControl.h"
#include "View/CustomListCtrl.h"

using namespace hdx;

namespace {

// One column check box: its switch, its label, and whether the print form shows it.
struct SwitchLabel {
  ExportField field;
  const wchar_t* text;
  bool inPrint;
};
// In the dialog's order.
constexpr SwitchLabel kSwitchLabels[] = {
    {EXPORT_NAME, L"名前(必須)", true},
    {EXPORT_SIZE, L"サイズ", true},
    {EXPORT_ATTR, L"属性", false},
    {EXPORT_CREATE_TIME, L"作成時間", false},
    {EXPORT_UPDATE_TIME, L"更新時間", true},
    {EXPORT_ACCESS_TIME, L"最終アクセス時間", false},
    {EXPORT_COMMENT, L"コメント", false},
    {EXPORT_CRC32, L"CRC32", false},
    {EXPORT_MD5, L"MD5", false},
    {EXPORT_SHA1, L"SHA1", false},
    {EXPORT_SHA256, L"SHA2-256", false},
    {EXPORT_SHA512, L"SHA2-512", false},
    {EXPORT_CATALOG, L"カタログ名", false},
    {EXPORT_CATALOG_ID, L"カタログＩＤ", false},
    {EXPORT_CATALOG_TIME, L"カタログの最終更新日時", false},
    {EXPORT_CATEGORY, L"カテゴリ名", false},
};

}  // namespace

CExportInfoDlg::CExportInfoDlg(wxWindow* parent, HDXDoc& doc, bool printMode, const ExportSwitches& fields)
    : DialogBase(parent, L"出力設定", false), m_fields(fields), m_doc(doc), m_printMode(printMode) {
  auto* target = new wxStaticBoxSizer(wxVERTICAL, this, L"対象");
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  m_all = new wxRadioButton(this, IDC_ALL_CATALOGS, L"すべてのカタログ", wxDefaultPosition, wxDefaultSize,
                            wxRB_GROUP);
  m_chosen = new wxRadioButton(this, IDC_CHOOSE_CATALOGS, L"カタログを指定");
  m_searchResult = new wxRadioButton(this, IDC_SEARCH_RESULT, L"検索結果");
  for (wxRadioButton* radio : {m_all, m_chosen, m_searchResult}) radios->Add(radio, 0, wxRIGHT, 12);
  target->Add(radios, 0, wxBOTTOM, 6);
  m_list = new CCustomListCtrl(this, IDC_CATALOG_LIST, wxDefaultPosition, wxSize(520, 160));
  target->Add(m_list, 1, wxEXPAND | wxBOTTOM, 6);
  auto* listButtons = new wxBoxSizer(wxHORIZONTAL);
  listButtons->Add(new wxButton(this, IDC_SELECT_ALL, L"すべて選択"), 0, wxRIGHT, 6);
  listButtons->Add(new wxButton(this, IDC_DESELECT_ALL, L"すべての選択を解除"));
  target->Add(listButtons);
  Content()->Add(target, 1, wxEXPAND | wxBOTTOM, 8);

  auto* items = new wxStaticBoxSizer(wxVERTICAL, this, L"項目");
  auto* grid = new wxGridSizer(4, 4, 12);
  for (const SwitchLabel& label : kSwitchLabels) {
    // In print mode, entries without inPrint get no box, so their slot in m_boxes stays null.
    // OnInitDialog and ReadFields skip null slots, so those switches keep the values the caller
    // passed in.
    if (m_printMode && !label.inPrint) continue;
    // Both kSwitchIds and m_boxes are indexed by switch number, not by this table's order. For
    // example, CRC32 comes before MD5 here but after it in the switch order. EXPORT_DATE_ONLY has
    // no entry because the time-format choice stands for it.
    auto* box = new wxCheckBox(this, kSwitchIds[static_cast<size_t>(label.field)], label.text);
    m_boxes[static_cast<size_t>(label.field)] = box;
    grid->Add(box);
  }
  items->Add(grid, 0, wxBOTTOM, 6);
  auto* format = new wxBoxSizer(wxHORIZONTAL);
  format->Add(new wxStaticText(this, wxID_ANY, L"時間の出力形式:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_timeFormat = new wxChoice(this, IDC_TIME_FORMAT);
  format->Add(m_timeFormat);
  items->Add(format);
  Content()->Add(items, 0, wxEXPAND | wxBOTTOM, 8);
  Content()->Add(MakeButtonRow({{wxID_OK, L"次へ"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
  FinishLayout(wxSize(300, 220));

  Bind(wxEVT_RADIOBUTTON, &CExportInfoDlg::OnChooseCatalogs, this, IDC_CHOOSE_CATALOGS);
  Bind(wxEVT_RADIOBUTTON, &CExportInfoDlg::OnAllOrSearchResult, this, IDC_ALL_CATALOGS);
  Bind(wxEVT_RADIOBUTTON, &CExportInfoDlg::OnAllOrSearchResult, this, IDC_SEARCH_RESULT);
  Bind(wxEVT_BUTTON, &CExportInfoDlg::OnSelectAll, this, IDC_SELECT_ALL);
  Bind(wxEVT_BUTTON, &CExportInfoDlg::OnDeselectAll, this, IDC_DESELECT_ALL);
  m_list->Bind(wxEVT_LIST_COL_CLICK, &CExportInfoDlg::OnColumnClick, this);
  Bind(wxEVT_BUTTON, &CExportInfoDlg::OnOK, this, wxID_OK);
  // Runs last so that every control it touches already exists.
  OnInitDialog();
}

void CExportInfoDlg::OnInitDialog() {
  for (size_t i = 0; i < m_boxes.size(); ++i)
    if (m_boxes[i]) m_boxes[i]->SetValue(m_fields[i] != 0);

  m_list->SetSingleSelection(true);
  m_list->SetShowSelectionAlways(true);
  m_list->EnableCheckBoxes();
  m_timeFormat->Append(L"年:月:日 時:秒");
  m_timeFormat->Append(L"年:月:日");
  // Index 1 means date only; ReadFields maps the selection back the same way.
  m_timeFormat->SetSelection(m_fields[EXPORT_DATE_ONLY] ? 1 : 0);

  AppendCatalogListColumns(*m_list);

  // The list starts enabled only when an earlier OK stored chosen catalog ids. A stored
  // search-result target leaves the ids empty, so the dialog reopens on "all catalogs".
  const bool chosenBefore = !GetSys().outputCatalogIds.empty();
  (chosenBefore ? m_chosen : m_all)->SetValue(true);
  EnableCatalogList(chosenBefore);

  // Every catalog of the document is listed and checked, whatever was checked before.
  for (const CatalogPtr& catalog : m_doc.m_catalogs) {
    const CatalogCategoryPtr category = m_doc.FindCategory(catalog->m_categoryId);
    const int row = InsertCatalogListRow(static_cast<int>(m_list->GetItemCount()), *catalog, category.get(), *m_list);
    m_list->CheckItem(row, true);
  }
  m_sortColumn = 0;
  m_sortAscending = true;
  SortCatalogRows();
}

void CExportInfoDlg::SortCatalogRows() {
  CatalogListSortRecord record;
  record.doc = &m_doc;
  record.ascending = m_sortAscending ? 1 : 0;
  SortCatalogList(*m_list, m_sortColumn, record);
  m_list->SetSortMark(m_sortColumn, m_sortAscending);
}

void CExportInfoDlg::EnableCatalogList(bool enable) {
  m_list->Enable(enable);
  FindWindow(IDC_SELECT_ALL)->Enable(enable);
  FindWindow(IDC_DESELECT_ALL)->Enable(enable);
}

void CExportInfoDlg::OnChooseCatalogs(wxCommandEvent&) { EnableCatalogList(true); }
void CExportInfoDlg::OnAllOrSearchResult(wxCommandEvent&) { EnableCatalogList(false); }

void CExportInfoDlg::OnSelectAll(wxCommandEvent&) {
  for (long row = 0; row < m_list->GetItemCount(); ++row) m_list->CheckItem(row, true);
}

void CExportInfoDlg::OnDeselectAll(wxCommandEvent&) {
  for (long row = 0; row < m_list->GetItemCount(); ++row) m_list->CheckItem(row, false);
}

void CExportInfoDlg::OnColumnClick(wxListEvent& event) {
  const int column = event.GetColumn();
  if (column < 0 || column >= kCatalogListColumns) return;
  // ToggleSortColumn updates both sort members through the pointers, and the rows are then sorted
  // again to match.
  m_list->ToggleSortColumn(column, &m_sortColumn, &m_sortAscending);
  SortCatalogRows();
}

bool CExportInfoDlg::ApplyTarget(OutputChoice* choice) const {
  std::vector<CatalogRowCheck> rows;
  for (long row = 0; row < m_list->GetItemCount(); ++row)
    rows.push_back({static_cast<uint32_t>(m_list->GetItemData(row)), m_list->IsItemChecked(row)});
  const OutputScope scope = m_searchResult->GetValue() ? OutputScope::kSearchResult
                            : m_chosen->GetValue()     ? OutputScope::kChosenCatalogs
                                                       : OutputScope::kAllCatalogs;
  return ResolveOutputChoice(scope, rows, choice);
}

void CExportInfoDlg::ReadFields() {
  for (size_t i = 0; i < m_boxes.size(); ++i)
    if (m_boxes[i]) m_fields[i] = m_boxes[i]->GetValue() ? 1 : 0;
  m_fields[EXPORT_DATE_ONLY] = m_timeFormat->GetSelection() == 1 ? 1 : 0;
}

void CExportInfoDlg::OnOK(wxCommandEvent&) {
  OutputChoice choice;
  const bool complete = ApplyTarget(&choice);
  // The switches are read even when the target is incomplete, so m_fields follows the boxes while
  // the dialog stays open.
  ReadFields();
  if (!complete) {
    // The earlier target stays in force until a complete one is chosen.
    GetPrompter().Message(L"出力するカタログを指定してください", L"Warning", MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  // This is the only place the dialog writes the system object.
  StoreOutputChoice(choice);
  EndModal(wxID_OK);
}

CExportHtmlOptionDlg::CExportHtmlOptionDlg(wxWindow* parent) : DialogBase(parent, L"エクスポート - HTML形式", false) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, L"配色："), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_choice = new wxChoice(this, IDC_SCHEME);
  m_choice->Append(L"標準");
  m_choice->Append(L"黒");
  m_choice->SetSelection(0);
  row->Add(m_choice, 1, wxALIGN_CENTER_VERTICAL);
  Content()->Add(row, 0, wxEXPAND | wxBOTTOM, 10);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
  FinishLayout(wxSize(186, 44));
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        // std::max turns "no selection" (-1) into 0, the standard scheme.
        m_scheme = std::max(0, m_choice->GetSelection());
        EndModal(wxID_OK);
      },
      wxID_OK);
}
