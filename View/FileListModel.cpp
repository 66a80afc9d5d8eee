/*
 * Keeps the file list's rows as pointers into the current folder's children. Reload collects them
 * into m_allItems, and SortItems copies and sorts them into m_shownItems, which row lookups, cell
 * texts and the selection summary read. SetCatalog, OpenRow, GoUp and ShowParentOf change
 * m_currentFolder and then reload; OpenRow pushes the entered name onto m_history and GoUp pops it
 * so the window can reselect that row. OnUpdate turns a document hint into one of these steps and
 * tells the window what follows.
 */
#include "View/FileListModel.h"

#include <algorithm>

#include "Catalog/HDXDoc.h"
#include "Columns/ColumnSort.h"
#include "Columns/ColumnText.h"
#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "platform/byte_size_text.h"

namespace hdx {

namespace {

// Both thumbnail state bits are cleared on every collect, so each newly listed item is rendered
// again.
constexpr uint32_t kThumbBits = ITEM_STATE_THUMB_RENDERED | ITEM_STATE_THUMB_HELD;

// The information line of each hint the list names; null: no line.
const wchar_t* HintLogName(int hint) {
  // Hints outside this table act without a log line.
  switch (hint) {
    case 0: return L"0";
    case 2: return L"UPDATE_HINT_VIEW_CATEGORIES";
    case 3: return L"UPDATE_HINT_VIEW_RESULT";
    case UPDATE_HINT_CREATE_CATALOG: return L"UPDATE_HINT_CREATE_CATALOG";
    case UPDATE_HINT_DELETE_CATALOG: return L"UPDATE_HINT_DELETE_CATALOG";
    case UPDATE_HINT_UPDATE_CATALOG: return L"UPDATE_HINT_UPDATE_CATALOG";
    case UPDATE_HINT_SEL_CATALOGS: return L"UPDATE_HINT_SEL_CATALOGS";
    case UPDATE_HINT_SEL_CATALOG: return L"UPDATE_HINT_SEL_CATALOG";
    case UPDATE_HINT_SEL_CATEGORY: return L"UPDATE_HINT_SEL_CATEGORY";
    default: return nullptr;
  }
}

}  // namespace

std::wstring SizeWithBytesText(uint64_t bytes) {
  return fqx::FormatString(L"%s (%s)", platform::FormatByteSize(bytes).c_str(), FormatGroupedNumber(bytes).c_str());
}

FileListHintAction FileListModel::OnUpdate(int hint, uint32_t catalogId, uint32_t folderId) {
  if (const wchar_t* name = HintLogName(hint)) {
    LibraryLogLine(LOG_CHANNEL_INFO, std::wstring(L"HDXView.OnUpdate : hint=") + name);
  }
  switch (hint) {
    case UPDATE_HINT_CREATE_CATALOG:
      // A new catalog changes only the count, so the shown folder stays.
      return FileListHintAction::kCatalogCount;
    case UPDATE_HINT_DELETE_CATALOG:
    case UPDATE_HINT_UPDATE_CATALOG:
    case UPDATE_HINT_CLEAR:
      Clear();
      return FileListHintAction::kCleared;
    case UPDATE_HINT_SEL_CATALOG:
      LibraryLogLine(LOG_CHANNEL_TRACE,
                     fqx::FormatString(L"HDXView.GetCurrentCatalog : catalogId=%d dirId=%d",
                                       static_cast<int>(catalogId), static_cast<int>(folderId)));
      return SetCatalog(catalogId, folderId) ? FileListHintAction::kShown : FileListHintAction::kNone;
    default:
      return FileListHintAction::kNone;
  }
}

bool FileListModel::SetCatalog(uint32_t catalogId, uint32_t folderId) {
  LibraryLogLine(LOG_CHANNEL_TRACE, fqx::FormatString(L"HDXView.SetCatalog : catalogId=%d dirId=%d",
                                                           static_cast<int>(catalogId), static_cast<int>(folderId)));
  if (catalogId == 0) return false;
  // Without a document, every id counts as not found.
  Catalog* catalog = m_doc ? m_doc->FindCatalogById(catalogId) : nullptr;
  if (!catalog || !catalog->GetRootFolder()) {
    LibraryLogLine(LOG_CHANNEL_ERROR, L"指定のカタログが見つかりません");
    return false;
  }
  CatalogFolder* folder = catalog->GetRootFolder().get();
  if (folderId != 0) {
    CatalogTrvFindItem find(folderId);
    find.Walk(folder);
    if (!find.m_found) {
      LibraryLogLine(LOG_CHANNEL_ERROR, L"指定のディレクトリが見つかりません");
      return false;
    }
    if (!find.m_found->IsFolderKind()) {
      LibraryLogLine(LOG_CHANNEL_ERROR, L"指定のエントリはディレクトリではありません");
      return false;
    }
    // The found item may also be an archive, since IsFolderKind accepts both.
    folder = static_cast<CatalogFolder*>(find.m_found);
  }
  // The current folder changes only after every check has passed, so a failed call leaves the list
  // as it was.
  m_currentFolder = folder;
  Reload();
  // The history names folders entered below the old folder, so it starts empty here.
  m_history.clear();
  return true;
}

void FileListModel::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_allItems.clear();
  m_shownItems.clear();
  m_currentFolder = nullptr;
}

void FileListModel::Collect() {
  m_allItems.clear();
  m_shownItems.clear();
  m_allItems.reserve(1024);
  if (!m_currentFolder) return;
  for (const CatalogItemPtr& child : m_currentFolder->Children()) {
    child->m_state &= ~kThumbBits;
    m_allItems.push_back(child.get());
  }
}

void FileListModel::Reload() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Collect runs under the lock taken here, and SortItems takes the lock again by itself;
    // std::mutex is not recursive, so the two sections must stay apart.
    Collect();
  }
  SortItems();
}

void FileListModel::SortItems() {
  std::lock_guard<std::mutex> hold(m_lock);
  // Sorting always starts from the folder order in m_allItems, so sorting twice with the same key
  // gives the same rows.
  m_shownItems = m_allItems;
  if (m_shownItems.empty()) return;
  CatalogItem** first = m_shownItems.data();
  CatalogItem** last = first + m_shownItems.size();
  // An ordered folder sorted by name keeps its stored order index instead of comparing names.
  if (m_sortKind == COL_NAME && m_currentFolder && (m_currentFolder->m_state & ITEM_STATE_ORDERED)) {
    SortItemsByOrderIndex(first, last, m_sortAscending);
  } else {
    SortItemsByColumn(first, last, m_sortKind, m_sortAscending);
  }
}

bool FileListModel::OpenRow(long row) {
  CatalogItem* item = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (row < 0 || row >= static_cast<long>(m_shownItems.size())) return false;
    item = m_shownItems[static_cast<size_t>(row)];
  }
  // The lock was released before this point because Reload takes it again.
  if (!item->IsFolderKind()) return false;
  m_currentFolder = static_cast<CatalogFolder*>(item);
  Reload();
  // The name is pushed after the reload, so GoUp can give it back to reselect this folder's row in
  // its parent.
  m_history.push_back(item->GetName());
  return true;
}

bool FileListModel::GoUp(std::wstring* select) {
  if (select) select->clear();
  if (!m_currentFolder || !m_currentFolder->m_parent) return false;
  m_currentFolder = m_currentFolder->m_parent;
  Reload();
  // An empty history, for example after ShowParentOf or SetCatalog, still moves up but selects
  // nothing.
  if (!m_history.empty()) {
    if (select) *select = m_history.back();
    m_history.pop_back();
  }
  return true;
}

bool FileListModel::ShowParentOf(const CatalogItem* item) {
  if (!item || !item->m_parent) return false;
  m_currentFolder = item->m_parent;
  Reload();
  return true;
}

long FileListModel::FindRow(const std::wstring& name, int kind) const {
  for (size_t i = 0; i < m_shownItems.size(); ++i) {
    const CatalogItem* item = m_shownItems[i];
    if ((kind < 0 || item->m_kind == kind) && item->GetNameView() == name) return static_cast<long>(i);
  }
  return -1;
}

CatalogItem* FileListModel::ItemAt(long row) const {
  if (row < 0 || row >= static_cast<long>(m_shownItems.size())) return nullptr;
  return m_shownItems[static_cast<size_t>(row)];
}

std::wstring FileListModel::CellText(long row, ColumnKind kind) const {
  const CatalogItem* item = ItemAt(row);
  if (!item) return L"";
  std::wstring text = ColumnText(item, kind);
  return text.empty() ? L"-" : text;
}

std::wstring FileListModel::CatalogCountText() const {
  return fqx::FormatString(L"Catalogs : %u", static_cast<unsigned>(m_doc ? m_doc->m_catalogs.size() : 0));
}

std::wstring FileListModel::ItemCountText() const {
  // Counts all items of the folder, which equal the shown ones because SortItems copies every
  // item.
  return fqx::FormatString(L"items : %u", static_cast<unsigned>(m_allItems.size()));
}

std::wstring FileListModel::SelectionSummaryText(const std::vector<long>& rows) const {
  uint64_t total = 0;
  for (long row : rows) {
    const CatalogItem* item = ItemAt(row);
    // Only ITEM_KIND_FOLDER rows are skipped; archives and files add their stored size, and rows
    // out of range add nothing.
    if (!item || item->m_kind == ITEM_KIND_FOLDER) continue;
    total += item->GetSize();
  }
  return SizeWithBytesText(total);
}

}  // namespace hdx
