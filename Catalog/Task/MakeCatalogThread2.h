// The build engine: one worker thread that runs the ordered tasks of one
// make-catalog run over the context they share, while the modal making
// dialog shows what happens.
//
// Messages: before each task WM_APP_MAKE_TASK_BEGIN is sent to the dialog
// (the tasks send WM_APP_MAKE_TASK_PROGRESS themselves); at the end one of
// WM_APP_WORKER_DONE (completed) or WM_APP_WORKER_FAILED (cancelled or
// failed) is posted to the dialog, then WM_APP_FLUSH_LOG to the main
// window. A task that throws fails the run the same way, its exception
// named in the log panel. Nothing is sent after the final post, so the
// dialog may wait for the thread in its handler of that message; a final
// post that found no memory is lost, and the dialog takes the thread's end
// instead.
//
// Made and started on the UI thread; tasks are added before Start. The
// engine must outlive its thread: its destructor cancels and waits. The
// lock guards the current index against the dialog's reads; the task list
// does not change once the worker runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogTask.h"
#include "libfqx/thread/fqx_message_target.h"
#include "libfqx/thread/fqx_mfc_thread.h"

class CMakeCatalogThread2 : public fqx::FqxMfcThread {
 public:
  enum class Outcome { Running, Completed, Failed, Cancelled };

  // `bridge` carries the messages and must outlive the engine.
  explicit CMakeCatalogThread2(fqx::MessageBridge& bridge);
  ~CMakeCatalogThread2() override;

  // Takes the task; before Start only.
  void AddTask(std::unique_ptr<hdx::MakeCatalog::MakeCatalogTask> task);
  MakeCatalogContext& Context() { return m_context; }
  const MakeCatalogContext& Context() const { return m_context; }
  // The bridge the messages go through.
  fqx::MessageBridge& Bridge() const { return m_bridge; }
  // The window that moves queued log lines into the log panel.
  void SetMainWindow(fqx::MessageTargetId mainWindow) { m_mainWindow = mainWindow; }
  // The millisecond clock of the progress throttle (tests); null: the real one.
  void SetClock(const platform::TickClock* clock) { m_clock = clock; }

  // Gives every task the dialog, the main window and the context, then
  // starts the worker. False when no thread could be made; the run has
  // then not begun and nothing will be posted.
  bool Start(fqx::MessageTargetId dialog);
  // Any thread: asks the run to stop. The task that runs sees its own flag,
  // and no later task starts.
  void Cancel();
  bool IsCancelled() const { return m_cancel.load(); }

  uint32_t Run() override;

  // For the dialog. The index and count may be read any time; the current
  // task's values are read under the lock.
  size_t GetTaskCount() const { return m_tasks.size(); }
  size_t GetCurrentIndex() const { return m_index.load(); }
  std::wstring GetCurrentLabel() const;
  int GetCurrentPercent() const;
  std::wstring GetCurrentStepLabel() const;
  std::wstring GetCurrentPath() const;

  // Valid once the worker has ended (after Wait).
  Outcome GetOutcome() const { return m_outcome.load(); }
  // Why a failed run stopped.
  const std::wstring& GetFailure() const { return m_failure; }

 protected:
  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

 private:
  // The task at the current index, or null past the end; caller holds m_lock.
  hdx::MakeCatalog::MakeCatalogTask* CurrentLocked() const;
  // Ends the run: a cancel wins over a failure.
  void End(bool failed);
  void Finish(Outcome outcome);

  fqx::MessageBridge& m_bridge;
  fqx::MessageTargetId m_mainWindow = 0;
  MakeCatalogContext m_context;
  fqx::MessageTargetId m_dialog = 0;
  std::atomic<bool> m_cancel{false};
  mutable std::mutex m_lock;
  std::atomic<size_t> m_index{0};  // changed under m_lock
  std::vector<std::shared_ptr<hdx::MakeCatalog::MakeCatalogTask>> m_tasks;
  const platform::TickClock* m_clock = nullptr;
  std::atomic<Outcome> m_outcome{Outcome::Running};
  std::wstring m_failure;
};
