// The enumeration task: walks the folder to be catalogued into the
// catalog's root folder, one folder item per folder and one file item per
// file that passes the name filter, each with its name, Windows attributes,
// times and size, in the order the directory lists them. Items get their
// ids in the order of a depth-first walk: a folder, everything below it,
// then the folder's next sibling. Items hold no scan-time path: the tasks
// that read files give each item its path while they read it, so a large
// volume does not keep one per item.
// Then it removes the folders the path filter excludes and, when the preset
// asks for it, records each folder's display order.
//
// The walk never follows a symbolic link, stays on the file system it
// started on (a mount point below the root is recorded, not entered), never
// opens anything but directories, and keeps one directory open at a time.
// Paths have no length limit. A folder that cannot be listed is recorded
// without children and named by one log-panel line.
#pragma once

#include <memory>
#include <string>

#include "Catalog/Task/MakeCatalogTask.h"

namespace hdx {
class CMakeCatalogFilter;
class CatalogFolder;
}  // namespace hdx

namespace hdx::MakeCatalog {

class EnumFileTask : public MakeCatalogTask {
 public:
  EnumFileTask();
  ~EnumFileTask() override;

  // 0 when the walk finished; -1 when cancelled, and -1 with a failure when
  // a filter pattern does not compile (nothing is walked then).
  int Run() override;
  const wchar_t* GetLabel() const override { return L"[ ファイルを列挙しています... ]"; }

 private:
  int Walk();

  std::shared_ptr<CMakeCatalogFilter> m_filter;
};

// Removes, below `root`, every child marked ITEM_STATE_EXCLUDED with its
// subtree.
void RemoveExcludedItems(CatalogFolder* root);

// Records the display order of every folder of the tree, `rootPath` being
// the POSIX path of `root`.
void RecordShellOrder(CatalogFolder* root, const std::wstring& rootPath);

// The log-panel line for a folder that cannot be listed.
std::wstring FolderNotListedLine(const std::wstring& path);
// The failure of a run whose filter pattern does not compile.
std::wstring BadPatternText(const std::wstring& pattern);

}  // namespace hdx::MakeCatalog
