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
// Paths have no length limit. A folder that cannot be listed (opened, read
// or searched) is named by one log-panel line and keeps what was read of
// it. On a re-scan such a folder gets instead copies of what the previous
// tree held at its path, with new ids, and is marked ITEM_STATE_CARRIED_OVER
// so the later tasks leave it alone. An entry that cannot be looked at in a
// folder that was listed is named by a line and left out; a re-scan puts a
// copy of the previous tree's item in its place (the copy marked, its
// subtree copied too). A root that cannot be listed, or that is renamed or
// removed while the walk goes, fails the run, so nothing is added and the
// controller puts a re-scan's previous tree back. Each of these is counted
// in MakeCatalogContext::unread.
#pragma once

#include <memory>
#include <string>

#include "Catalog/Task/MakeCatalogTask.h"

namespace hdx {
class CMakeCatalogFilter;
class Catalog;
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
  // A re-scan keeps the previous tree's items where a folder cannot be read.
  bool KeepsPrevious() const;
  // Gives `folder` copies of what the previous tree held at its path; false
  // when it held no folder there.
  bool KeepPrevious(CatalogFolder* folder);
  // An entry of `folder` that could not be looked at, for the errno `error`.
  void KeepEntry(CatalogFolder* folder, const std::wstring& name, const std::wstring& path, int error);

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
// The log-panel line for a folder a re-scan cannot list, which keeps what
// the previous tree held there.
std::wstring FolderKeptLine(const std::wstring& path);
// The log-panel lines for an entry that cannot be looked at, for the errno
// `error`, and for one a re-scan keeps from the previous tree.
std::wstring EntryNotLookedAtLine(const std::wstring& path, int error);
std::wstring EntryKeptLine(const std::wstring& path);
// Copies the children of `from` below `to`, depth first, each with a new id
// of `catalog`: values, digests, comment and records as they were.
void CopyChildren(const CatalogFolder& from, CatalogFolder* to, Catalog& catalog);
// The failure of a run whose filter pattern does not compile.
std::wstring BadPatternText(const std::wstring& pattern);

}  // namespace hdx::MakeCatalog
