// The file item the file-reading task hands its modules: one item of the
// new tree, the run's context, the matching item of the previous tree in
// update mode, and for an archive member a copy extracted on demand.
//
// The copy is written under the member's cleaned base name into the run's
// extraction folder, or the worker's own folder inside it (inside the
// private temporary folder), and only that copy is deleted when the file
// item goes, so it lives while the modules read one file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Catalog/Task/ReadFileModule.h"
#include "platform/posix_file.h"

namespace fqx {
class FqxArcMgr;
}

namespace hdx {
class CorrespondingItemIndex;
}

namespace hdx::MakeCatalog {

class MakeCatalogTask;

// What the workers of one run share for extraction: the room in the
// temporary folder. Each worker extracts through its own archiver manager;
// a member's size is reserved before it is begun and released once its
// copy is on the disk (where the folder's free room counts it), so members
// extracted at once never share the same free bytes.
class SharedExtraction {
 public:
  // False when `bytes` more do not fit beside the reserved ones.
  bool Reserve(const std::wstring& folder, uint64_t bytes);
  void Release(uint64_t bytes);

 private:
  std::mutex m_lock;
  uint64_t m_reserved = 0;
};

// A progress report a module asked for on a worker: after how many of the
// file's held log lines, and from which module of the chain.
struct ProgressMark {
  size_t heldLines;
  size_t module;
};

// A file item read on one of several workers: it extracts into the
// worker's own folder, and keeps its progress reports for the thread that
// applies the results, instead of sending them.
struct ReadFileWorker {
  std::wstring extractFolder;  // ends with "/"; empty: members are not extracted
  SharedExtraction* shared = nullptr;
  fqx::FqxArcMgr* arcMgr = nullptr;  // the worker's own; null: the run's
  size_t module = 0;                       // the module running now
  std::vector<ProgressMark>* marks = nullptr;  // the current file's
};

class ReadFileItem : public IReadFileItem {
 public:
  // `task` reports the progress; both it and `context` outlive the item, and
  // so does `oldItems`, the index of the context's previous tree (null: the
  // item is looked up in that tree directly). With a `worker` (which must
  // outlive the item) the item is read on that worker.
  ReadFileItem(CatalogItemPtr item, MakeCatalogTask* task, MakeCatalogContext* context,
               CorrespondingItemIndex* oldItems = nullptr, ReadFileWorker* worker = nullptr);
  ~ReadFileItem() override;
  ReadFileItem(const ReadFileItem&) = delete;
  ReadFileItem& operator=(const ReadFileItem&) = delete;

  MakeCatalogContext* GetContext() override { return m_context; }
  const CatalogItemPtr& GetItem() override { return m_item; }
  CatalogItem* GetOldItem() override { return m_oldItem; }
  int NeedsRead() override;
  int PrepareFile() override;
  std::wstring GetLocalPath() override { return m_localPath; }
  void Progress() override;
  const std::atomic<bool>* CancelFlag() override;
  void ReportReadFailure(const std::wstring& reason) override;
  std::wstring ReachablePath(const std::wstring& path) override;
  // Whether a module reported the file as not read.
  bool ReadFailed() const { return m_failureReported != 0; }

 private:
  void RemoveCopy();
  // How the log panel names the file: its path, or for an archive member
  // the archive's path and the member's path inside it.
  std::wstring ShownPath() const;
  // Logs the failed extraction (`trace`), remembers it and reports the file
  // as not read, the archiver's `code` its reason. Returns 0.
  int ExtractFailed(const std::wstring& trace, int code);

  CatalogItemPtr m_item;
  CorrespondingItemIndex* m_oldItems;
  CatalogItem* m_oldItem = nullptr;
  MakeCatalogTask* m_task;
  MakeCatalogContext* m_context;
  ReadFileWorker* m_worker;
  std::wstring m_localPath;
  platform::PosixFile m_folder;  // a deep file's folder, while its name below it is used
  int m_extracted = 0;
  int m_extractFailed = 0;  // tried once, not again for the next module
  int m_failureReported = 0;
  int m_needsRead = 1;
  int m_needsReadKnown = 0;
};

// The log-panel line for a file that could not be read.
std::wstring FileNotReadLine(const std::wstring& path, const std::wstring& reason);

// Whether `bytes` more fit into the folder at `folder`, by the room its file
// system offers this user. True when the room cannot be learnt: the
// extraction then tells.
bool FolderHasRoomFor(const std::wstring& folder, uint64_t bytes);

// The name an archive member's copy gets: the last part of `memberPath`
// (parts end at "/" or "\"); false for a path that must not be extracted
// (empty, absolute, with a ".." part, or ending in a separator, "." or "..").
bool ExtractedCopyName(const std::wstring& memberPath, std::wstring* name);

}  // namespace hdx::MakeCatalog
