// The base of every task of a make-catalog run, and the one rule by which
// tasks report progress to the making dialog.
//
// A task runs on the engine's worker thread. The UI thread may cancel it at
// any time and reads its percent, step label and current path while
// handling the progress messages; those are guarded here, so a read never
// sees half a text.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "libfqx/thread/fqx_message_target.h"

struct MakeCatalogContext;

namespace fqx {
class MessageBridge;
}
namespace platform {
class TickClock;
}

namespace hdx::MakeCatalog {

// At most one progress exchange per task in this time, unless the user
// asked to see every file.
inline constexpr uint64_t kProgressIntervalMs = 1000;

// Where a task reports; given by the engine when it starts.
struct TaskChannel {
  fqx::MessageBridge* bridge = nullptr;
  fqx::MessageTargetId dialog = 0;      // receives the progress messages
  fqx::MessageTargetId mainWindow = 0;  // receives WM_APP_FLUSH_LOG
  const platform::TickClock* clock = nullptr;
};

class MakeCatalogTask {
 public:
  MakeCatalogTask();
  virtual ~MakeCatalogTask();
  MakeCatalogTask(const MakeCatalogTask&) = delete;
  MakeCatalogTask& operator=(const MakeCatalogTask&) = delete;

  // 0: the run goes on with the next task; anything else ends it. A task
  // that stops for a fault (not a cancel) says why through Fail().
  virtual int Run() = 0;
  // The task's name as the dialog shows it.
  virtual const wchar_t* GetLabel() const = 0;

  // Called by the engine before the worker starts.
  void Attach(const TaskChannel& channel, MakeCatalogContext* context);

  // Any thread.
  void Cancel() { m_cancel.store(true); }
  bool IsCancelled() const { return m_cancel.load(std::memory_order_relaxed); }
  const std::atomic<bool>* CancelFlag() const { return &m_cancel; }

  // Any thread.
  int GetPercent() const { return m_percent.load(std::memory_order_relaxed); }
  std::wstring GetStepLabel() const;
  std::wstring GetCurrentPath() const;
  // Why Run ended the run; empty when it did not fail. Read after Run.
  const std::wstring& GetFailure() const { return m_failure; }

  // Sends WM_APP_MAKE_TASK_PROGRESS to the dialog and posts
  // WM_APP_FLUSH_LOG to the main window when `always`, when this task has
  // not reported yet, or when more than kProgressIntervalMs passed since
  // its last report. Nothing is sent once the task is cancelled. Worker
  // thread only; no lock may be held.
  void ReportProgress(bool always = false);

  MakeCatalogContext* GetContext() const { return m_context; }

 protected:
  // Records the reason and returns -1, the result that ends the run.
  int Fail(std::wstring reason);
  // Fails the run, with a log-panel line, for a scan root that cannot be
  // read any more, for the errno `error` (RootNotListedText).
  int FailForRoot(int error);
  // done / total * 100, truncated; nothing when total is 0.
  void SetPercent(uint64_t done, uint64_t total);
  void SetStepLabel(const wchar_t* label);
  void SetCurrentPath(std::wstring path);
  // Posts WM_APP_FLUSH_LOG, so lines queued for the log panel show.
  void FlushLog();

  MakeCatalogContext* m_context = nullptr;

 private:
  TaskChannel m_channel;
  std::atomic<bool> m_cancel{false};
  bool m_reported = false;
  uint64_t m_lastReport = 0;
  std::atomic<int> m_percent{0};
  mutable std::mutex m_textLock;
  std::wstring m_stepLabel;    // guarded by m_textLock
  std::wstring m_currentPath;  // guarded by m_textLock
  std::wstring m_failure;
};

}  // namespace hdx::MakeCatalog
