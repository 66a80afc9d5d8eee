// The file-reading task: visits every file of the finished tree (archives
// and archive members included, folders not), parents before children in
// the tree's order, and hands each to the chain of per-file modules the
// preset selects: digests, tags, EXIF, codec data, thumbnails.
//
// Files are read on a pool of workers (MakeCatalogContext::workers), each
// file's modules in chain order on one worker, into a copy of the item's
// values. The task's own thread applies the copies to the tree in item
// order, with each file's log lines, progress reports and thumbnail
// records, so the catalog, the thumbnail store and the logs are those of a
// run with one worker; after a cancel no file is applied in part. Members
// of an archive go to one worker in runs of consecutive members, beside the
// archive's own read; the archive is applied once they are done.
//
// What a re-scan kept of what it could not read (ITEM_STATE_CARRIED_OVER)
// is neither read nor entered. A file a module could not read is counted in
// MakeCatalogContext::unread, as kept when it is unchanged (an archive that
// could not be opened was counted as such); when the scan root is then found renamed or removed,
// the run fails instead of going on without every later file.
#pragma once

#include <cstdint>
#include <vector>

#include "Catalog/Task/MakeCatalogTask.h"
#include "Catalog/Task/ReadFileModule.h"

struct MakeCatalogContext;

class CThumbDB;

namespace hdx {
class CorrespondingItemIndex;
}

namespace hdx::MakeCatalog {

class ReadFileLog;
class ReadWorkers;
struct ReadWorker;
struct ReadEntry;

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
  // On a worker: runs the worker's chain over the entry's copy.
  void ReadOnWorker(ReadEntry& entry, ReadWorker& worker, CorrespondingItemIndex* oldItems);
  // On the task's thread, in item order.
  void Apply(ReadEntry& entry, ReadWorkers& workers, ReadFileLog& log);

  uint32_t m_filesRead = 0;
  std::vector<ReadFileModulePtr> m_modules;
  bool m_built = false;
};

}  // namespace hdx::MakeCatalog
