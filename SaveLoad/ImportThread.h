// The worker base of every import: it reads one text file on its own
// thread into new catalogs, folders, items and categories that belong to it
// alone until the dialog (or a headless caller) hands them to the document
// after the worker has ended. An import brings in all it read, or nothing:
// a fault anywhere fails the whole import and nothing reaches the document.
//
// Messages to the owner (none when it has no bridge): WM_APP_IMPORT_PERCENT,
// Sent only when the percent changes, and WM_APP_IMPORT_END, Posted once as
// the worker's last action, also after a failure or a cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "Catalog/ItemArena.h"
#include "SaveLoad/ImportInput.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

class HDXDoc;

namespace hdx {

// Who hears from the worker: the progress dialog, through the bridge.
struct ImportOwner {
  fqx::MessageBridge* bridge = nullptr;
  fqx::MessageTargetId target = 0;
};

class ImportThread : public fqx::FqxMfcThread {
 public:
  // Reads the file at `path` unless SetSource gives another source.
  ImportThread(const ImportOwner& owner, HDXDoc* document, std::wstring path);
  ~ImportThread() override;

  // Opens the input, lets the importer read it, sets m_success and posts
  // WM_APP_IMPORT_END. Worker thread.
  uint32_t Run() final;

  // Before the start: read from `source` instead of the file.
  void SetSource(std::shared_ptr<ImportSource> source) { m_source = std::move(source); }

  // Files an item under the catalog of that name (made with the category
  // path when new) below the folder path ("/"-joined; empty: the root).
  // False, the item dropped, when no item has that path.
  bool AddItem(const std::wstring& catalogName, const std::wstring& categoryPath, const std::wstring& folderPath,
               CatalogItemPtr item);
  // The first imported catalog of that name, or (also when the new-catalog
  // flag is set) a new one, filed under the category path. Never null.
  CatalogPtr FindOrCreateImportCatalog(const std::wstring& categoryPath, const std::wstring& catalogName);
  // The deepest category of the path among those this import made, made as
  // needed; null for a path without a name ("" or "/").
  CatalogCategoryPtr FindOrCreateImportCategory(const std::wstring& categoryPath);

  // Results, read after the worker has ended.
  const ImportStatus& Status() const { return m_status; }
  uint64_t DroppedLines() const { return m_droppedLines; }
  uint64_t FirstDroppedLine() const { return m_firstDroppedLine; }
  // Whether the catalog received an item or was made other than for an
  // item that could not be filed.
  bool IsKept(const Catalog* catalog) const;

  ImportOwner m_owner;
  HDXDoc* m_document;
  std::wstring m_path;
  int m_success = 0;           // 1: ran to its end without fault or cancel
  int m_archivePromotion = 1;  // a file given children becomes an archive when its size is not 0
  int m_newCatalog = 0;        // the next AddItem starts a new catalog
  std::vector<CatalogPtr> m_importedCatalogs;
  CatalogPtr m_currentCatalog;
  uint32_t m_nextCategoryNumber = 1;
  // The category numbered n is element n - 1; catalogs hold these numbers
  // in their category id until the hand-over.
  std::vector<CatalogCategoryPtr> m_createdCategories;

 protected:
  // Reads the opened input. Returns the fault that fails the import, or an
  // ok status (also after a cancel: Run sees the flag). Worker thread.
  virtual ImportStatus Import(ImportInput& input) = 0;

  // Sends the percent when it changed since the last one sent.
  void ReportProgress(const ImportInput& input);
  // Counts a line that was left out (too few values, no folder) and logs
  // its number.
  void DropLine(uint64_t line);
  // The same for the lines `first` to `last` of one item.
  void DropLines(uint64_t first, uint64_t last);
  // Writes a line to the library log (file only, never the log panel).
  static void Log(int channel, const std::wstring& line);

  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

  // Items and names of a large import are carved from here; they keep
  // their blocks alive after the worker is gone.
  ItemArena m_arena;

 private:
  struct PathIndex;

  void Finish(const ImportStatus& status);
  CatalogItem* FindByPath(const Catalog& catalog, const std::wstring& path) const;
  void IndexItem(const Catalog& catalog, CatalogItem* item, const std::wstring& path);
  void UnindexItem(const Catalog& catalog, CatalogItem* item, const std::wstring& path);

  std::shared_ptr<ImportSource> m_source;
  ImportStatus m_status;
  int m_lastPercent = -1;
  uint64_t m_droppedLines = 0;
  uint64_t m_firstDroppedLine = 0;
  // Path to items, per catalog: answers what the depth-first walk of
  // CatalogTrvImportItem finds first, without a walk per line.
  std::unordered_map<const Catalog*, std::unique_ptr<PathIndex>> m_index;
  // The folder found for the last folder path: consecutive lines mostly
  // share it. Dropped when an item of that path is added, so it stays what
  // the walk would find (folders never move; a promoted file moves to the
  // end of its parent, which puts nothing before a folder found earlier).
  const Catalog* m_lastCatalog = nullptr;
  std::wstring m_lastPath;
  CatalogFolder* m_lastFolder = nullptr;
  std::unordered_set<const Catalog*> m_madeForItem;
  std::wstring m_itemPath;
  std::unordered_set<const Catalog*> m_filled;
};

// The hand-over, on the UI thread after the worker has ended with success:
// the imported times turned into UTC, catalogs made for items that could
// not be filed left out, the rest and the created categories they are filed
// under (with those above them) added to the document. Returns the number
// of catalogs added.
size_t HandOverImport(ImportThread& worker, HDXDoc& doc);

}  // namespace hdx

namespace hdx {

// The text the import command shows after a successful run: "インポートしました。"
// only when catalogs were handed over, else that nothing was found; either
// with the count of lines left out and the first of them.
std::wstring ImportOutcomeText(size_t handedOver, const ImportThread& worker);

}  // namespace hdx
