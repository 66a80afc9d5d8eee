// The archive-browsing task: after the enumeration, every file an archiver
// can open becomes an archive folder holding the archive's members, each
// member with an "ArchiveName" extension naming it inside the archive, so
// the file-reading task can extract it. Archives are reached through the
// run's archiver manager, opened once and listed in one pass; an archive
// inside an archive stays a member file.
//
// Archives are listed on a pool of workers (MakeCatalogContext::workers),
// each through an archiver manager of its own; the task's thread puts the
// listings into the tree in the walk's order, with their log lines, so the
// tree, its ids and the logs are those of one worker. After a cancel no
// listing is put in and no further archive is opened.
//
// An archive that cannot be opened stays a file, named in the log panel
// (and not again by the file-reading task); a re-scan gives it instead the
// members the previous tree held for it (as it does for a folder it cannot
// list), marked ITEM_STATE_CARRIED_OVER so the file-reading task leaves
// them alone. Each is counted in MakeCatalogContext::unread. What a
// re-scan kept is not looked into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Catalog/Task/MakeCatalogTask.h"
#include "Catalog/CatalogItem.h"

namespace fqx {
class FqxArcMgr;
}
namespace hdx {
class CMakeCatalogFilter;
}

namespace hdx::MakeCatalog {

class BrowseArchiveTask : public MakeCatalogTask {
 public:
  BrowseArchiveTask();
  ~BrowseArchiveTask() override;

  // 0 when every file was looked at; -1 when cancelled (no archive is
  // opened after that), when a filter pattern does not compile, or when
  // memory runs out while an archive is listed (that file stays a file).
  int Run() override;
  const wchar_t* GetLabel() const override { return L"[ アーカイブ内のファイルを列挙しています... ]"; }

 private:
  // The archive folder for the file at `path` as `arcMgr` lists it, its
  // items numbered `provisionalId` until they are put into the tree; null
  // when the file stays a file, with `*unopened` set when an archiver took
  // it but could not open it. Any worker; throws std::bad_alloc.
  CatalogFolderPtr ListArchive(fqx::FqxArcMgr* arcMgr, const CatalogItem& file, const std::wstring& path,
                               uint32_t provisionalId, bool* unopened) const;
  // The task's thread, for the archive `file` of `parent` at `path` that
  // could not be opened: a re-scan keeps the previous tree's members, else
  // it is told and noted in MakeCatalogContext::unopenedArchives.
  void KeepOrTellUnopened(CatalogFolder* parent, const CatalogItem& file, const std::wstring& path);

  std::shared_ptr<CMakeCatalogFilter> m_filter;
  uint32_t m_filesVisited = 0;
};

// The log-panel lines for an archive that cannot be opened, and for one a
// re-scan keeps the previous members of.
std::wstring ArchiveNotOpenedLine(const std::wstring& path);
std::wstring ArchiveKeptLine(const std::wstring& path);

}  // namespace hdx::MakeCatalog
