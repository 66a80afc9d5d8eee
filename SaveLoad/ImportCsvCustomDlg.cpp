/*
 * Lets the user pick a file, shows its first lines split into columns, and maps columns to import
 * roles. OnBrowse loads m_previewLines. RebuildPreview splits them with the current separator and
 * quote setting, and it rebuilds every role list with one entry per column found. OnOk turns the
 * list selections into 0-based columns, checks them with CheckCsvCustomChoice, and runs
 * ImportCsvCustomThread with the dialog's settings. The skip-first box affects only the import,
 * not the preview.
 */
#include "SaveLoad/ImportCsvCustomDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "Main/Prompter.h"
#include "SaveLoad/ImportFileRequest.h"
#include "SaveLoad/WxImportCommands.h"

namespace {

// The labels follow CsvCustomRole order, so a label's index is also its role and its control ID
// offset.
constexpr const wchar_t* kRoleLabels[hdx::kCsvRoleCount] = {L"ディレクトリ:", L"名前:",       L"サイズ:",
                                                            L"更新時間:",     L"カタログ名:", L"カテゴリ名:"};
constexpr wchar_t kNone[] = L"該当なし";

// Entry 0 stands for none and entry i for column i counted from 1; this gives OnOk's "selection
// minus 1" mapping. Resetting also discards any role chosen before.
void ResetRoleList(wxChoice* list, size_t columns) {
  list->Clear();
  list->Append(kNone);
  for (size_t i = 1; i <= columns; ++i) list->Append(wxString::Format(L"%d", static_cast<int>(i)));
  list->SetSelection(0);
}

}  // namespace

CImportCsvCustomDlg::CImportCsvCustomDlg(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& document)
    : DialogBase(parent, L"csv import (custom)", false), m_bridge(bridge), m_document(&document) {
  auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
  fileRow->Add(new wxStaticText(this, wxID_ANY, L"ファイル名:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_file = new wxTextCtrl(this, IDC_FILE, L"", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  fileRow->Add(m_file, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  fileRow->Add(new wxButton(this, IDC_BROWSE, L"参照..."), 0, wxALIGN_CENTER_VERTICAL);
  Content()->Add(fileRow, 0, wxEXPAND | wxBOTTOM, 8);

  // Four columns hold a label, list, label, list pattern; the growable columns 1 and 3 are the
  // lists.
  auto* grid = new wxFlexGridSizer(4, 6, 12);
  for (int role = 0; role < hdx::kCsvRoleCount; ++role) {
    grid->Add(new wxStaticText(this, wxID_ANY, kRoleLabels[role]), 0, wxALIGN_CENTER_VERTICAL);
    // Each role's control ID is IDC_FOLDER_COLUMN plus its role index.
    m_roles[role] = new wxChoice(this, IDC_FOLDER_COLUMN + role);
    ResetRoleList(m_roles[role], 0);
    grid->Add(m_roles[role], 0, wxEXPAND);
  }
  grid->Add(new wxStaticText(this, wxID_ANY, L"区切り文字:"), 0, wxALIGN_CENTER_VERTICAL);
  m_separator = new wxChoice(this, IDC_SEPARATOR);
  m_separator->Append(L"カンマ(,)");
  m_separator->Append(L"タブ");
  m_separator->SetSelection(0);
  grid->Add(m_separator, 0, wxEXPAND);
  grid->AddGrowableCol(1);
  grid->AddGrowableCol(3);
  Content()->Add(grid, 0, wxEXPAND | wxBOTTOM, 8);

  m_removeQuotes = new wxCheckBox(this, IDC_REMOVE_QUOTES, L"ダブルクォーテーションを取り除く");
  m_skipFirst = new wxCheckBox(this, IDC_SKIP_FIRST, L"最初の１行を無視");
  m_removeQuotes->SetValue(true);
  m_skipFirst->SetValue(true);
  auto* boxes = new wxBoxSizer(wxHORIZONTAL);
  boxes->Add(m_removeQuotes, 0, wxRIGHT, 16);
  boxes->Add(m_skipFirst, 0);
  Content()->Add(boxes, 0, wxBOTTOM, 8);

  Content()->Add(new wxStaticText(this, wxID_ANY, L"（最初の１０行のみ表示）"), 0, wxBOTTOM, 4);
  m_preview = new wxListCtrl(this, IDC_PREVIEW, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_SUNKEN);
  Content()->Add(m_preview, 1, wxEXPAND | wxBOTTOM, 8);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
  FinishLayout(wxSize(400, 257));

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
  // Only the separator and the quote box rebuild the preview; the skip-first box has no handler.
  Bind(
      wxEVT_CHOICE, [this](wxCommandEvent&) { RebuildPreview(); }, IDC_SEPARATOR);
  Bind(
      wxEVT_CHECKBOX, [this](wxCommandEvent&) { RebuildPreview(); }, IDC_REMOVE_QUOTES);
}

// Selection 1 is TAB; any other selection is a comma.
wchar_t CImportCsvCustomDlg::Separator() const { return m_separator->GetSelection() == 1 ? L'\t' : L','; }

void CImportCsvCustomDlg::OnBrowse() {
  hdx::FileChooserRequest request = hdx::ImportFileRequest(hdx::ImportFileKind::kCsvCustom);
  std::wstring path;
  if (!hdx::GetPrompter().ChooseFile(request, &path)) return;
  // The path is kept even if its preview fails, so OK still checks this file.
  m_path = path;
  m_file->SetValue(m_path);
  hdx::ImportStatus status;
  if (!hdx::LoadCsvPreview(m_path, &m_previewLines, &status)) {
    // The previous preview stays; the user learns why this file shows none.
    hdx::GetPrompter().Message(hdx::ImportStatusText(status), L"error", hdx::MessageButtons::Ok,
                               hdx::MessageIcon::Error);
    return;
  }
  RebuildPreview();
}

void CImportCsvCustomDlg::RebuildPreview() {
  // With no lines, ClearAll also removes the old columns.
  if (m_previewLines.empty()) {
    m_preview->ClearAll();
    return;
  }
  const wchar_t separator = Separator();
  const bool removeQuotes = m_removeQuotes->GetValue();
  std::vector<std::vector<std::wstring>> rows;
  size_t columns = 0;
  for (const std::wstring& line : m_previewLines) {
    rows.push_back(hdx::SplitPreviewLine(line, separator, removeQuotes));
    // The preview is as wide as its widest line; shorter rows leave trailing cells blank.
    columns = std::max(columns, rows.back().size());
  }
  m_preview->ClearAll();
  for (size_t i = 0; i < columns; ++i)
    m_preview->InsertColumn(static_cast<long>(i), wxString::Format(L"%d", static_cast<int>(i + 1)), wxLIST_FORMAT_LEFT,
                            100);
  // Every rebuild resets all role lists to none, so a separator change discards the roles chosen
  // so far.
  for (wxChoice* list : m_roles) ResetRoleList(list, columns);
  long row = 0;
  for (const std::vector<std::wstring>& values : rows) {
    m_preview->InsertItem(row, values.empty() ? wxString() : wxString(values[0]));
    for (size_t i = 1; i < values.size(); ++i) m_preview->SetItem(row, static_cast<long>(i), values[i]);
    ++row;
  }
}

void CImportCsvCustomDlg::OnOk() {
  hdx::CsvCustomColumns columns;
  // Selection 0 (none) becomes -1; selection 3 becomes column 2, shown as "3".
  for (int role = 0; role < hdx::kCsvRoleCount; ++role) columns[role] = m_roles[role]->GetSelection() - 1;
  std::wstring refusal = hdx::CheckCsvCustomChoice(m_path, columns);
  if (!refusal.empty()) {
    hdx::GetPrompter().Message(refusal, L"error", hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
    return;
  }
  const wchar_t separator = Separator();
  const bool removeQuotes = m_removeQuotes->GetValue();
  const bool skipFirst = m_skipFirst->GetValue();
  // The worker is configured inside the factory before it is returned to RunImportWithProgress.
  bool added = hdx::RunImportWithProgress(this, m_bridge, *m_document, [&](const hdx::ImportOwner& owner) {
    auto worker = std::make_shared<hdx::ImportCsvCustomThread>(owner, m_document, m_path);
    worker->SetColumns(columns);
    worker->m_separator = separator;
    worker->m_removeQuotes = removeQuotes;
    worker->m_skipFirstLine = skipFirst;
    return worker;
  });
  // The dialog closes with OK only when the import reports that items were added.
  EndModal(added ? wxID_OK : wxID_CANCEL);
}
