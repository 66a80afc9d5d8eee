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
  // when the file stays a file. Any worker; throws std::bad_alloc.
  CatalogFolderPtr ListArchive(fqx::FqxArcMgr* arcMgr, const CatalogItem& file, const std::wstring& path,
                               uint32_t provisionalId) const;

  std::shared_ptr<CMakeCatalogFilter> m_filter;
  uint32_t m_filesVisited = 0;
};

}  // namespace hdx::MakeCatalog
