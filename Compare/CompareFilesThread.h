// The comparison's worker: lists everything below the work's input paths
// (CollectCompareFiles), then compares every file found with the items of
// every catalog of the work's document (CompareFileWithCatalogs), through
// an index of the items built once per run. Files are read ahead of the
// matching on a few threads (CompareDigestPrefetch). It writes only into the
// work.
//
// Messages to the progress dialog, through the bridge: WM_APP_COMPARE_CAPTION
// (sent, lParam the caption "準備中..." or "比較しています..."),
// WM_APP_COMPARE_PATH (sent, lParam the path now processed, a copy valid
// while the handler runs; at most one per 1000 ms, the first at once),
// WM_APP_COMPARE_PERCENT (sent, wParam the percent, only when it changes),
// and last WM_APP_WORKER_CANCELLED after a cancel, WM_APP_WORKER_FAILED
// when the run ended by an exception, else WM_APP_WORKER_DONE (posted). A
// failed run's work holds part of the result, which is not to be shown:
// RanOutOfMemory tells that memory ran out (the final message itself may
// then be missing), Failure any other reason. A folder, entry or file that
// cannot be read gets a log-panel line and is counted in the work;
// WM_APP_FLUSH_LOG then goes to the main window, when one is given.
//
// Owned by the progress dialog on the UI thread: make, Start, and on the
// final message or the thread's end Wait; only then read the work. Cancel
// from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Compare/CompareDigestPrefetch.h"
#include "Compare/CompareFileWork.h"
#include "Compare/CompareItemIndex.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace fqx {
struct FqxFileDigests;
}
namespace platform {
class TickClock;
}

namespace hdx {

class CatalogItem;

// Where the worker reads a file's digests; tests count or fail the reads.
class CompareDigestSource {
 public:
  virtual ~CompareDigestSource() = default;
  // Every digest of `which` (fqx digest kinds) in one read of the file at
  // `path`, as fqx::GetFileDigests gives them. Any thread.
  virtual bool Read(const std::wstring& path, unsigned which, fqx::FqxFileDigests* out,
                    const std::atomic<bool>* cancel) const = 0;
};

// fqx::GetFileDigests; lives for the whole process.
const CompareDigestSource& FileDigestSource();

}  // namespace hdx

class CCompareFilesThread : public fqx::FqxMfcThread {
 public:
  // `bridge` must outlive the worker; `dialog` receives its messages,
  // `mainWindow` (0 for none) WM_APP_FLUSH_LOG. The work lives as long as
  // the worker holds it.
  CCompareFilesThread(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog, hdx::CompareFileWorkPtr work,
                      fqx::MessageTargetId mainWindow = 0);
  ~CCompareFilesThread() override;

  void SetClock(const platform::TickClock* clock) { m_clock = clock; }
  void SetDigestSource(const hdx::CompareDigestSource* source) { m_digests = source; }
  // Threads that read files ahead of the matching; 0 (the default) lets
  // the worker choose.
  void SetReadThreads(unsigned threads) { m_readThreads = threads; }

  // The whole job; exit code 0.
  uint32_t Run() override;

  // One-way; the worker stops at its next check.
  void Cancel();
  bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

  // Files compared so far.
  uint64_t ComparedCount() const { return m_compared; }
  // The text of the exception that ended a run other than std::bad_alloc;
  // empty for none. Once Wait returned.
  const std::string& Failure() const { return m_failure; }

  // Tests one catalog item that is not a folder against the file: a size
  // that differs rules it out; else the strongest digest the item carries
  // that equals the file's, or else its name, gives the level of a match
  // added to the node. Digests the node lacks are computed (once each).
  // Whether it matched.
  static bool MatchCatalogItem(hdx::CompareFileNode& node, uint32_t catalogId, const hdx::CatalogItem& item);

 protected:
  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

 private:
  void CollectCompareFiles();
  // Lists the folder node's tree below it, depth first.
  void ListFolder(hdx::CompareFileNode* folder);
  // Compares the node's file, or every file of its tree, in listing order.
  void CompareFileWithCatalogs(hdx::CompareFileNode* node);
  void CompareOneFile(hdx::CompareFileNode& node);

  void SendCaption(const wchar_t* caption);
  void SendPath(const std::wstring& path);
  // Each line tells of something that could not be read, and counts it.
  void LogLine(std::wstring line);

  fqx::MessageBridge& m_bridge;
  fqx::MessageTargetId m_dialog;
  fqx::MessageTargetId m_mainWindow;
  hdx::CompareFileWorkPtr m_work;
  const platform::TickClock* m_clock = nullptr;
  const hdx::CompareDigestSource* m_digests = nullptr;
  unsigned m_readThreads = 0;
  std::unique_ptr<hdx::CompareItemIndex> m_index;
  std::vector<hdx::CompareFileNode*> m_files;  // in the order they are matched
  std::unique_ptr<hdx::CompareDigestPrefetch> m_prefetch;
  size_t m_nextFile = 0;
  std::vector<hdx::CompareCandidate> m_candidates;
  uint64_t m_compared = 0;
  bool m_pathSent = false;
  uint64_t m_lastPathMs = 0;
  int m_lastPercent = -1;
  std::wstring m_pathMessage;  // what the last path message points to
  bool m_logged = false;
  std::string m_failure;
  std::atomic<bool> m_cancelled{false};
};
