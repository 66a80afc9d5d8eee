// The file-reading task: visits every file of the finished tree (archives
// and archive members included, folders not), parents before children in
// the tree's order, and hands each to the chain of per-file modules the
// preset selects: digests, tags, EXIF, codec data, thumbnails.
#pragma once

#include <cstdint>
#include <vector>

#include "Catalog/Task/MakeCatalogTask.h"
#include "Catalog/Task/ReadFileModule.h"

struct MakeCatalogContext;

namespace hdx {
class CorrespondingItemIndex;
}

namespace hdx::MakeCatalog {

class ReadFileTask : public MakeCatalogTask {
 public:
  ReadFileTask();
  ~ReadFileTask() override;

  // 0 when every file went through the modules, also when the preset
  // selects none (there is nothing to read, and the tasks after this one
  // still have their work); -1 when cancelled or without a context.
  int Run() override;
  const wchar_t* GetLabel() const override { return L"[ ファイルの詳細情報を取得しています... ]"; }

  // The chain the run's preset selects, in its fixed order.
  static std::vector<ReadFileModulePtr> BuildModules(const MakeCatalogContext& context);

 private:
  void ReadItem(const CatalogItemPtr& item, CorrespondingItemIndex* oldItems);

  uint32_t m_filesRead = 0;
  std::vector<ReadFileModulePtr> m_modules;
  bool m_built = false;
};

}  // namespace hdx::MakeCatalog
