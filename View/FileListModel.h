// What the file list shows, without the window: the current folder of one
// catalog, its children in folder order (all items) and in display order
// (shown items), the names of the folders entered (the history), the
// update-hint table and the texts the list puts in the status bar.
//
// The items are plain pointers into the document's tree: the model never
// owns them and drops them whenever a hint says catalogs go away. UI thread
// only; the item vectors are rebuilt under Lock(), which the thumbnail
// renderer never takes (it is stopped before they change).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Main/ColumnDefinitionTable.h"

class HDXDoc;

namespace hdx {

class CatalogItem;
class CatalogFolder;

// What a hint asks of the window.
enum class FileListHintAction {
  kNone,
  kCatalogCount,  // show the catalog count again
  kCleared,       // the list was emptied (stop the renderer, no rows)
  kShown,         // a new folder is current and loaded
};

class FileListModel {
 public:
  FileListModel() = default;
  FileListModel(const FileListModel&) = delete;
  FileListModel& operator=(const FileListModel&) = delete;

  void SetDocument(HDXDoc* doc) { m_doc = doc; }
  HDXDoc* Document() const { return m_doc; }

  // The hint table: logs the hint's line on the information channel and
  // acts. `catalogId` and `folderId` are the system's current ones (read for
  // UPDATE_HINT_SEL_CATALOG only).
  FileListHintAction OnUpdate(int hint, uint32_t catalogId, uint32_t folderId);

  // Makes a folder of a catalog current (folder id 0: its root), reloads it
  // in the current order and empties the history. False, with one error
  // line and the current folder kept, when the catalog or folder is not
  // found or the id names a file; false without a line for catalog id 0.
  bool SetCatalog(uint32_t catalogId, uint32_t folderId);

  // Empties both item vectors and forgets the current folder.
  void Clear();
  // Collects the current folder's children into the all-items vector in
  // folder order, clears their thumbnail bits and builds the shown items.
  void Reload();
  // The shown items again from all items, in the order of the column kind
  // (by order index for the name of an ordered folder; the folder's order
  // for a kind without comparator). Thumbnails show the same order.
  void SortItems();
  void SetSort(ColumnKind kind, bool ascending) {
    m_sortKind = kind;
    m_sortAscending = ascending;
  }
  ColumnKind SortKind() const { return m_sortKind; }
  bool SortAscending() const { return m_sortAscending; }

  // Navigation. OpenRow: a folder or archive row becomes current and its
  // name goes on the history; true when that happened (reloaded). GoUp:
  // the parent becomes current (reloaded); `*select` gets the last name of
  // the history, which leaves it, or stays empty. False at a catalog root.
  bool OpenRow(long row);
  bool GoUp(std::wstring* select);
  // The parent of `item` becomes current (reloaded); the history stays.
  // False for an item without a parent.
  bool ShowParentOf(const CatalogItem* item);
  void ClearHistory() { m_history.clear(); }
  const std::vector<std::wstring>& History() const { return m_history; }

  // The first shown row whose item has exactly this name (and kind, when
  // `kind` is not -1); -1 for none.
  long FindRow(const std::wstring& name, int kind = -1) const;
  CatalogItem* ItemAt(long row) const;
  long RowCount() const { return static_cast<long>(m_shownItems.size()); }

  CatalogFolder* CurrentFolder() const { return m_currentFolder; }
  const std::vector<CatalogItem*>& AllItems() const { return m_allItems; }
  const std::vector<CatalogItem*>& ShownItems() const { return m_shownItems; }
  std::mutex& Lock() { return m_lock; }

  // A cell's text: the column text of the kind, "-" when empty.
  std::wstring CellText(long row, ColumnKind kind) const;

  // Status-bar texts: pane 1, pane 2, and pane 3 for the rows given.
  std::wstring CatalogCountText() const;
  std::wstring ItemCountText() const;
  std::wstring SelectionSummaryText(const std::vector<long>& rows) const;

 private:
  void Collect();

  HDXDoc* m_doc = nullptr;
  CatalogFolder* m_currentFolder = nullptr;
  std::vector<CatalogItem*> m_allItems;    // guarded by m_lock (written on the UI thread)
  std::vector<CatalogItem*> m_shownItems;  // guarded by m_lock (written on the UI thread)
  std::vector<std::wstring> m_history;
  ColumnKind m_sortKind = COL_NAME;
  bool m_sortAscending = true;
  std::mutex m_lock;
};

// The size text of the status bar and the total-size message: the shell's
// byte-size text, then the grouped digits in parentheses.
std::wstring SizeWithBytesText(uint64_t bytes);

}  // namespace hdx
