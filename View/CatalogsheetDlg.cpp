/*
 * A modal sheet listing the document's catalogs, one row each, with batch edits applied to the
 * catalogs at once: category, name, time, tags, erased values and properties. On opening it
 * serializes the starting catalogs to a temporary file so Cancel can restore them, while deletions
 * only leave the sheet and reach the document on OK. Each list row's item data is an index into
 * m_rows and the parallel m_paths, so sorting reorders rows without moving the vectors. m_doc must
 * be set before ShowModal, as RunCatalogsheet does, and that function announces tag and catalog
 * changes to the views once the sheet closes.
 */
#include "View/CatalogsheetDlg.h"

#include <fcntl.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <new>

#include "Catalog/CatalogPropertyDlg.h"
#include "Catalog/CatalogPropertyEdit.h"
#include "Catalog/CatalogTraversers.h"
#include "Catalog/CatalogsheetRows.h"
#include "Catalog/CategoryEdit.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/SelectCategoryDlg.h"
#include "Catalog/TagEditDlg.h"
#include "Main/LibraryLog.h"
#include "Main/Prompter.h"
#include "Main/TempFiles.h"
#include "View/CatalogsheetRenameDlg.h"
#include "View/CustomListCtrl.h"
#include "libfqx/log/fqx_logging.h"
#include "platform/posix_file.h"
#include "platform/temp_folder.h"

using namespace hdx;

namespace {

constexpr wchar_t kCaption[] = L"INFORMATION";

void Warn(const wchar_t* text) { GetPrompter().Message(text, L"Warning", MessageButtons::Ok, MessageIcon::Warning); }

// True only for a Yes answer; any other answer counts as No.
bool Ask(const wchar_t* text, const wchar_t* caption) {
  return GetPrompter().Message(text, caption, MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes;
}

}  // namespace

// Edit and a right-click open the same command menu, a double-click edits the row's properties,
// and a header click sorts by that column.
CCatalogsheetDlg::CCatalogsheetDlg(wxWindow* parent) : DialogBase(parent, L"Catalogsheet", true) {
  Content()->Add(new wxButton(this, IDC_EDIT, L"編集"), 0, wxBOTTOM, 6);
  m_list = new CCustomListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(760, 300));
  m_list->SetShowSelectionAlways(true);
  Content()->Add(m_list, 1, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"Cancel"}}), 0, wxEXPAND | wxTOP, 8);
  m_layout.AddControl(IDC_LIST, fqx::kLayoutStretchRight | fqx::kLayoutStretchDown);
  m_layout.AddControl(wxID_OK, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  m_layout.AddControl(wxID_CANCEL, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  FinishLayout(wxSize(400, 200));
  for (int column = 0; column < kCatalogsheetColumns; ++column)
    m_list->AppendColumn(kCatalogsheetHeaders[column], column == 1 ? ColumnAlign::Centre : ColumnAlign::Left, 100);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowMenu(); }, IDC_EDIT);
  Bind(wxEVT_BUTTON, &CCatalogsheetDlg::OnOk, this, wxID_OK);
  Bind(wxEVT_BUTTON, &CCatalogsheetDlg::OnCancel, this, wxID_CANCEL);
  m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) { ShowMenu(); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { EditCatalog(e.GetIndex()); });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
}

CCatalogsheetDlg::~CCatalogsheetDlg() {
  // A dialog torn down without OK or Cancel leaves no record behind.
  if (!m_rollbackPath.empty()) platform::ProcessTempFolder().RemoveTree(m_rollbackPath);
}

int CCatalogsheetDlg::ShowModal() {
  // Runs on each showing, so the rows, snapshot and record match the document as it is at that
  // moment.
  Initialise();
  return DialogBase::ShowModal();
}

void CCatalogsheetDlg::Initialise() {
  if (!m_doc) return;
  // m_start keeps the catalogs as they were on opening; the memo, the category-tree text and the
  // modified flag are kept for Cancel.
  m_rows = m_doc->m_catalogs;
  m_start = m_rows;
  m_deleted.clear();
  m_memo = TakeCatalogsheetMemo(m_start);
  m_categoryTree = DescribeCategoryTree(*m_doc->GetRootCategory());
  RebuildList();
  FitColumns();
  m_sortColumn = 0;
  m_ascending = true;
  SortRows();
  WriteRollback();
  m_initialModified = m_doc->IsModified();
}

CatalogPtr CCatalogsheetDlg::RowCatalog(long row) const {
  // Item data is an index into m_rows, not the row position, and the two differ after sorting; an
  // index out of range gives null.
  const size_t index = static_cast<size_t>(m_list->GetItemData(row));
  return index < m_rows.size() ? m_rows[index] : nullptr;
}

void CCatalogsheetDlg::FillRow(long row) {
  const size_t index = static_cast<size_t>(m_list->GetItemData(row));
  if (index >= m_rows.size()) return;
  const auto texts = CatalogsheetRowTexts(*m_rows[index], m_paths[index]);
  for (int column = 0; column < kCatalogsheetColumns; ++column) m_list->SetItemText(row, column, texts[column]);
}

// Refreshes text in place, keeping row order and selection; RebuildList is for when rows come or
// go.
void CCatalogsheetDlg::ShowRows() {
  for (size_t i = 0; i < m_rows.size(); ++i) m_paths[i] = CategoryPathText(*m_doc, m_rows[i]->m_categoryId);
  for (long row = 0; row < m_list->GetItemCount(); ++row) FillRow(row);
  m_list->Refresh();
}

// Rows are inserted in m_rows order with their index as item data, so any sort must be reapplied
// afterwards.
void CCatalogsheetDlg::RebuildList() {
  m_list->DeleteAllItems();
  m_paths.assign(m_rows.size(), std::wstring());
  for (size_t i = 0; i < m_rows.size(); ++i) {
    m_paths[i] = CategoryPathText(*m_doc, m_rows[i]->m_categoryId);
    const long row = m_list->InsertItem(static_cast<long>(i), m_rows[i]->m_name);
    m_list->SetItemData(row, i);
    FillRow(row);
  }
  m_list->Refresh();
}

void CCatalogsheetDlg::FitColumns() {
  for (int column = 0; column < kCatalogsheetColumns; ++column) {
    int widest = 0;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
      widest = std::max(widest, m_list->TextWidth(m_list->GetItemText(row, column).ToStdWstring()));
    // Example: a widest text of 120 gives 130; one of 60 gives 100, since widths below 90 get the
    // default.
    m_list->SetColumnWidth(column, widest >= 90 ? widest + 10 : 100);
  }
}

void CCatalogsheetDlg::SortRows() {
  struct Context {
    const CCatalogsheetDlg* dialog;
  } context{this};
  // SortItems hands the comparator the item data, which are indices; the context passes this
  // through the integer argument and only has to outlive the call.
  m_list->SortItems(
      [](wxUIntPtr a, wxUIntPtr b, wxIntPtr data) {
        const auto* d = reinterpret_cast<const Context*>(data)->dialog;
        const int order = CompareCatalogsheetRows(d->m_sortColumn, *d->m_rows[a], d->m_paths[a], *d->m_rows[b],
                                                  d->m_paths[b]);
        return d->m_ascending ? order : -order;
      },
      reinterpret_cast<wxIntPtr>(&context));
  m_list->SetSortMark(m_sortColumn, m_ascending);
  m_list->Refresh();
}

void CCatalogsheetDlg::SortBy(int column) {
  if (column < 0 || column >= kCatalogsheetColumns) return;
  // Clicking the current column flips the direction; a new column starts ascending.
  if (column == m_sortColumn) {
    m_ascending = !m_ascending;
  } else {
    m_sortColumn = column;
    m_ascending = true;
  }
  SortRows();
}

std::vector<CatalogPtr> CCatalogsheetDlg::Selected() const {
  std::vector<CatalogPtr> out;
  for (long row = m_list->GetNextSelected(-1); row >= 0; row = m_list->GetNextSelected(row)) {
    if (CatalogPtr c = RowCatalog(row)) out.push_back(c);
  }
  return out;
}

void CCatalogsheetDlg::Inform(int command) {
  const std::wstring text = CatalogsheetMessage(command);
  // A command without a message shows nothing.
  if (!text.empty()) GetPrompter().Message(text, kCaption, MessageButtons::Ok, MessageIcon::Information);
}

void CCatalogsheetDlg::Changed() {
  m_changed = true;
  m_doc->SetModifiedFlag();
}

void CCatalogsheetDlg::ShowMenu() {
  if (!m_doc) return;
  RunCommand(GetPrompter().PopupMenu(CatalogsheetMenu(m_list->GetSelectedItemCount() > 0)));
}

// Named commands run first; otherwise the two ranges select item-level or catalog-level erasing,
// and any other number does nothing.
void CCatalogsheetDlg::RunCommand(int command) {
  if (!m_doc) return;
  switch (command) {
    case kSheetSelectAll: m_list->SelectAll(); return;
    case kSheetSelectNone: m_list->ClearSelection(); return;
    case kSheetSetCategory: SetCategory(); return;
    case kSheetResetCategory: ResetCategory(); return;
    case kSheetRename: Rename(); return;
    case kSheetTouchTime: TouchTime(); return;
    case kSheetSetTags: SetTags(); return;
    case kSheetDelete: DeleteCatalogs(); return;
    default: break;
  }
  if (command >= kSheetEraseItemSize && command <= kSheetEraseItemAll) EraseItemValues(command);
  else if (command >= kSheetEraseTime && command <= kSheetEraseAll) EraseCatalogValues(command);
}

void CCatalogsheetDlg::SetCategory() {
  if (m_list->GetSelectedItemCount() == 0) return;
  CSelectCategoryDlg chooser(this);
  chooser.m_doc = m_doc;
  chooser.m_categoryId = 0;
  // The chooser may edit categories too, which is why OnCancel compares the category tree.
  chooser.m_editable = 1;
  if (chooser.ShowModal() != wxID_OK) return;
  const uint32_t chosen = static_cast<uint32_t>(chooser.m_categoryId);
  for (const CatalogPtr& c : Selected()) {
    // Catalogs already in the chosen category get no announcement; for the rest the hint is taken
    // before the change so it carries the old state.
    if (c->m_categoryId == chosen) continue;
    CatalogModifyHint hint = CatalogModifyHintBefore(*c);
    c->m_categoryId = chosen;
    AnnounceCatalogModified(*m_doc, *c, std::move(hint));
  }
  m_doc->SetModifiedFlag();
  // A full rebuild and re-sort, since the category path column can change the order.
  RebuildList();
  SortRows();
  Inform(kSheetSetCategory);
  m_changed = true;
}

void CCatalogsheetDlg::ResetCategory() {
  if (m_list->GetSelectedItemCount() == 0) return;
  for (const CatalogPtr& c : Selected()) {
    if (c->m_categoryId == 0) continue;
    CatalogModifyHint hint = CatalogModifyHintBefore(*c);
    c->m_categoryId = 0;
    AnnounceCatalogModified(*m_doc, *c, std::move(hint));
  }
  ShowRows();
  m_doc->SetModifiedFlag();
  Inform(kSheetResetCategory);
  m_changed = true;
}

void CCatalogsheetDlg::Rename() {
  CCatalogsheetRenameDlg rename(this);
  for (const CatalogPtr& c : Selected()) rename.AddCatalog(c);
  // The dialog receives every selected catalog; after OK the views are told of catalog changes
  // once the sheet closes.
  if (rename.ShowModal() != wxID_OK) return;
  Changed();
  ShowRows();
  m_catalogsChanged = true;
}

void CCatalogsheetDlg::TouchTime() {
  for (const CatalogPtr& c : Selected()) {
    // Stamps the local time now and marks the time property as present.
    platform::GetLocalTime(&c->m_time);
    c->m_properties |= CATALOG_PROP_TIME;
  }
  ShowRows();
  m_doc->SetModifiedFlag();
  Inform(kSheetTouchTime);
  m_changed = true;
}

void CCatalogsheetDlg::SetTags() {
  CTagEditDlg tags(this);
  if (tags.ShowModal() != wxID_OK) return;
  // Every selected catalog gets the same tag text; m_tagsChanged makes RunCatalogsheet rebuild the
  // document's tag list.
  for (const CatalogPtr& c : Selected()) {
    c->m_tag = tags.m_tags;
    c->m_properties |= CATALOG_PROP_TAG;
  }
  ShowRows();
  m_tagsChanged = true;
  m_doc->SetModifiedFlag();
  Inform(kSheetSetTags);
  m_changed = true;
}

void CCatalogsheetDlg::EraseCatalogValues(int command) {
  // Only some commands ask first; a No leaves every catalog untouched.
  if (CatalogsheetEraseAsks(command) &&
      !Ask(L"この情報を消去するとカタログの更新が出来なくなります。よろしいですか？", L"Information"))
    return;
  const uint32_t mask = CatalogsheetEraseMask(command);
  for (const CatalogPtr& c : Selected()) hdx::EraseCatalogValues(*c, mask);
  Changed();
  if (mask & CATALOG_PROP_TAG) m_tagsChanged = true;
  ShowRows();
  Inform(command);
}

void CCatalogsheetDlg::EraseItemValues(int command) {
  // Only the erase-all command asks; catalogs without a root item are skipped.
  if (command == kSheetEraseItemAll && !Ask(L"カタログ項目の情報を消去します。よろしいですか？", kCaption)) return;
  for (const CatalogPtr& c : Selected()) {
    if (!c->m_root) continue;
    CatalogTrvEraseProperty erase(CatalogsheetEraseMask(command));
    erase.m_recursive = 1;
    erase.Walk(c->m_root.get());
  }
  Changed();
  ShowRows();
  Inform(command);
}

void CCatalogsheetDlg::DeleteCatalogs() {
  // Deleted catalogs only leave the sheet's rows; the document keeps them until OK, so Cancel just
  // forgets m_deleted.
  for (const CatalogPtr& c : Selected()) {
    m_rows.erase(std::find(m_rows.begin(), m_rows.end(), c));
    m_deleted.push_back(c);
  }
  m_changed = true;
  RebuildList();
}

void CCatalogsheetDlg::EditCatalog(long row) {
  // Rows out of range and a property dialog that is not confirmed change nothing.
  const CatalogPtr catalog = row >= 0 && row < m_list->GetItemCount() ? RowCatalog(row) : nullptr;
  if (!catalog) return;
  if (!EditCatalogProperties(this, *m_doc, catalog)) return;
  ShowRows();
  m_changed = true;
}

void CCatalogsheetDlg::WriteRollback() {
  // Any old record is removed first; the record holds m_start, the state on opening, not the
  // current state.
  DeleteRollback();
  std::string bytes;
  try {
    bytes = SerializeCatalogsheetRollback(m_start);
  } catch (const std::bad_alloc&) {
    GetPrompter().Message(L"メモリが足りません", L"Errro", MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  // A file of this run alone: two programs never share the record.
  m_rollbackPath = MakeTempFile(L"HDXSHEET");
  platform::PosixFile file;
  // O_NOFOLLOW refuses to write through a link at the temp path; any failed step warns and removes
  // the partial file.
  const bool written = !m_rollbackPath.empty() && file.Open(m_rollbackPath, O_WRONLY | O_TRUNC | O_NOFOLLOW) &&
                       file.Write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size()) && file.Close();
  if (!written) {
    Warn(L"一時ファイルの生成に失敗しました。ロールバックが出来なくなります。");
    DeleteRollback();
    return;
  }
  m_rollbackHeld = true;
  LibraryLogLine(LOG_CHANNEL_INFO, L"CCatalogsheetDlg: Serialized.");
}

void CCatalogsheetDlg::ReadRollback() {
  // The record must exist as a regular file; a failed open gives a size of -1 and skips the read.
  if (!m_rollbackHeld || m_rollbackPath.empty() || !platform::IsRegularFile(m_rollbackPath)) {
    Warn(L"一時ファイルがありません。ロールバック出来ませんでした。");
    return;
  }
  platform::PosixFile file;
  std::string bytes;
  bool read = file.OpenRegular(m_rollbackPath);
  const int64_t size = read ? file.Size() : -1;
  if (size >= 0) {
    bytes.resize(static_cast<size_t>(size));
    read = file.Read(bytes.data(), bytes.size()) == size;
  }
  // On success the memo is restored over m_start and the held flag drops, so the record is not
  // applied twice; the catalogs are then announced as changed.
  if (!read || size < 0 || !RestoreCatalogsheetRollback(bytes, m_start, *m_doc)) {
    Warn(L"一時ファイルの生成に失敗しました。ロールバック出来ませんでした。");
    return;
  }
  RestoreCatalogsheetMemo(m_memo, m_start);
  m_rollbackHeld = false;
  m_catalogsChanged = true;
  LibraryLogLine(LOG_CHANNEL_INFO, L"CCatalogsheetDlg: Deserialized.");
}

void CCatalogsheetDlg::DeleteRollback() {
  if (!m_rollbackPath.empty()) platform::ProcessTempFolder().RemoveTree(m_rollbackPath);
  // Clearing the path keeps the destructor from removing it again.
  m_rollbackPath.clear();
  LibraryLogLine(LOG_CHANNEL_INFO, L"CCatalogsheetDlg: Cleanup serialize data..");
}

void CCatalogsheetDlg::OnOk(wxCommandEvent&) {
  // OK discards the record and applies the deferred deletions to the document by id.
  DeleteRollback();
  if (m_doc) {
    for (const CatalogPtr& c : m_deleted) m_doc->RemoveCatalog(c->m_id);
    if (!m_deleted.empty()) m_doc->SetModifiedFlag();
  }
  m_deleted.clear();
  EndModal(wxID_OK);
}

void CCatalogsheetDlg::OnCancel(wxCommandEvent&) {
  if (m_doc) {
    // A restore runs only when something was changed.
    if (m_changed) ReadRollback();
    DeleteRollback();
    // Category changes made in the chooser stay, and so must the flag.
    const bool categoriesChanged = DescribeCategoryTree(*m_doc->GetRootCategory()) != m_categoryTree;
    // The flag returns to its state on opening unless category edits made in the chooser survive
    // the restore.
    m_doc->SetModifiedFlag(m_initialModified || categoriesChanged);
  }
  m_deleted.clear();
  EndModal(wxID_CANCEL);
}

void RunCatalogsheet(wxWindow* parent, HDXDoc& doc) {
  // The document is set before ShowModal so Initialise has data; the announcements run whether the
  // sheet ended with OK or Cancel.
  CCatalogsheetDlg sheet(parent);
  sheet.m_doc = &doc;
  sheet.ShowModal();
  if (sheet.m_tagsChanged) {
    doc.RebuildTagList();
    doc.UpdateAllViews(nullptr, UPDATE_HINT_UPDATE_TAGS);
  }
  if (sheet.m_catalogsChanged) doc.UpdateAllViews(nullptr, UPDATE_HINT_UPDATE_CATALOGS);
}
