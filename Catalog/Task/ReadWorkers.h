// The workers of one file-reading run: each with its module chain, its own
// temporary folder (for extracted archive members and the thumbnail
// scratch file) and its file-item settings.
//
// The first worker runs the task's own chain; the others get a copy of each
// module whose object serves one file at a time and share the rest. Making
// and destroying those copies writes no log line, so the logs do not depend
// on the number of workers. The folders are removed, with whatever is left
// in them, when the workers go.
//
// Made and destroyed on the task's thread, while no worker runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Catalog/Task/ReadFileItem.h"
#include "Catalog/Task/ReadFileModule.h"
#include "libfqx/arc/fqx_arc_mgr.h"

class CThumbDB;

namespace hdx::MakeCatalog {

class CreateThumbModule;

struct ReadWorker {
  std::vector<ReadFileModulePtr> chain;
  CreateThumbModule* thumbs = nullptr;  // in `chain`, when there is one
  ReadFileWorker file;
  std::wstring folder;  // empty: none was made
};

class ReadWorkers {
 public:
  // `count` workers over `chain`, at least one. When members are extracted
  // (`extracts`) into `extractFolder` or the chain makes thumbnails, each
  // worker needs a folder of its own (made in `extractFolder`, or in the
  // process's temporary folder when that is empty), and there are only as
  // many workers as folders could be made. Each worker but the first
  // extracts through its own copy of `arcMgr` (null: nothing is extracted).
  ReadWorkers(const std::vector<ReadFileModulePtr>& chain, size_t count, const std::wstring& extractFolder,
              fqx::FqxArcMgr* arcMgr);
  ~ReadWorkers();
  ReadWorkers(const ReadWorkers&) = delete;
  ReadWorkers& operator=(const ReadWorkers&) = delete;

  size_t Count() const { return m_workers.size(); }
  ReadWorker& operator[](size_t i) { return m_workers[i]; }
  // The step label of module `module` of the chain.
  const wchar_t* Label(size_t module) const;
  // Where thumbnails go; null without a thumbnail module.
  CThumbDB* ThumbStore() const;

 private:
  std::vector<ReadWorker> m_workers;
  std::vector<fqx::FqxPtr<fqx::FqxArcMgr>> m_arcCopies;
  SharedExtraction m_extraction;
};

}  // namespace hdx::MakeCatalog
