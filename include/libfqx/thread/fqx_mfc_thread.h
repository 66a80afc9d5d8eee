// The base of every worker: one object, one thread running Run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "libfqx/thread/fqx_win_thread.h"

namespace fqx {

class MessageBridge;

// What a worker's Run let escape, as OnRunFailed is told of it.
struct FqxRunFailure {
  bool outOfMemory = false;  // a std::bad_alloc
  // The exception's own text ("unknown exception" for one that is no
  // std::exception); valid while OnRunFailed runs.
  const char* what = "";
};

// Owned and started by one thread (a dialog on the UI thread, or a test).
// Run executes on the worker's own thread; the owner reads the worker's
// results only after Wait. Cancelling is cooperative: Run polls
// IsCancelRequested between files, entries or lines.
//
// The destructor asks Run to stop and joins the thread, but by then the
// subclass's members are gone: a subclass whose Run uses its own members
// calls StopAndWait in its own destructor.
//
// An exception that leaves Run never ends the process: it is caught on the
// worker's thread and handed to OnRunFailed.
//
// An owner that waits for a worker's final message in a bridge's loop also
// watches the thread's end (WakeAtEnd, Ended): when memory is gone that
// message may never be posted.
class FqxMfcThread {
 public:
  // The exit code of a worker whose Run ended by an exception, unless
  // OnRunFailed says otherwise.
  static constexpr uint32_t kRunFailed = 0xFFFFFFFF;

  FqxMfcThread() = default;
  virtual ~FqxMfcThread();
  FqxMfcThread(const FqxMfcThread&) = delete;
  FqxMfcThread& operator=(const FqxMfcThread&) = delete;

  // The job; its result becomes the thread's exit code.
  virtual uint32_t Run() = 0;

  // Calls Run on the worker `param` points to and returns its result; what
  // Run throws goes to OnRunFailed, whose result is returned instead.
  static uint32_t ThreadProc(void* param);

  // Creates the thread suspended, clears its auto-delete flag and resumes
  // it. False when no thread could be created; the worker then has none.
  bool Start();
  // The first step of Start alone, for owners that resume later. A previous
  // thread is waited for and its thread object destroyed first.
  bool CreateSuspended();
  // The thread object; null before the first start.
  FqxWinThread* GetThread() const { return m_thread.get(); }

  // Returns at once when the worker was never started.
  void Wait();
  // The same with a limit; true when Run has returned or never started.
  bool WaitFor(uint32_t milliseconds);
  // False when the worker was never started; kStillActive while it runs.
  bool GetExitCode(uint32_t* code) const;

  // The bridge whose UI thread waits for this worker (may be null): its
  // Wake is called on the worker's thread once Run has returned. Set before
  // the start; the bridge must outlive the thread.
  void WakeAtEnd(MessageBridge* bridge) { m_wakeAtEnd = bridge; }
  // Run (and OnRunFailed) of the last start have returned. Any thread; what
  // the worker posted is queued by then.
  bool Ended() const { return m_ended.load(std::memory_order_acquire); }
  // Run of the last start let a std::bad_alloc out; valid once Ended.
  bool RanOutOfMemory() const { return m_outOfMemory.load(std::memory_order_acquire); }

  // Any thread may ask; Run decides when to stop.
  void RequestCancel() { m_cancel.store(true, std::memory_order_relaxed); }
  bool IsCancelRequested() const { return m_cancel.load(std::memory_order_relaxed); }
  // Asks Run to stop and waits for it; a thread never resumed ends without
  // running.
  void StopAndWait();

 protected:
  // Called on the worker's thread when Run ended by an exception. A worker
  // whose owner waits for word of the end (a posted message) logs the
  // failure and sends that word here, as Run would have on a failure; its
  // owner, watching the thread's end, still learns of it when that fails
  // for want of memory. The result becomes the exit code. What this throws
  // is swallowed. The default only answers kRunFailed.
  virtual uint32_t OnRunFailed(const FqxRunFailure& failure);

 private:
  // OnRunFailed, shielded from whatever it throws.
  uint32_t ReportFailure(const FqxRunFailure& failure) noexcept;

  // Run shielded: what it lets out goes to ReportFailure.
  uint32_t RunAndReport();

  std::unique_ptr<FqxWinThread> m_thread;
  std::atomic<bool> m_cancel{false};
  MessageBridge* m_wakeAtEnd = nullptr;
  std::atomic<bool> m_ended{false};
  std::atomic<bool> m_outOfMemory{false};
};

}  // namespace fqx
