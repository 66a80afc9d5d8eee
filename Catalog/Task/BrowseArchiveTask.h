// The archive-browsing task: after the enumeration, every file an archiver
// can open becomes an archive folder holding the archive's members, each
// member with an "ArchiveName" extension naming it inside the archive, so
// the file-reading task can extract it. Archives are reached through the
// run's archiver manager, opened once and listed in one pass; an archive
// inside an archive stays a member file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Catalog/Task/MakeCatalogTask.h"
#include "Catalog/CatalogItem.h"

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
  // The archive folder for the file at `path`, or null when it stays a file.
  CatalogFolderPtr ListArchive(const CatalogItem& file, const std::wstring& path);

  std::shared_ptr<CMakeCatalogFilter> m_filter;
  uint32_t m_filesVisited = 0;
  uint32_t m_provisionalId = 0;
};

}  // namespace hdx::MakeCatalog
