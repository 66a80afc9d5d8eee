// The thread object a worker runs on: a std::thread that can be created
// suspended, resumed, waited for, and that keeps its exit code.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace fqx {

// Owned by one thread (the worker's owner); GetExitCode and IsFinished may be
// called from any thread.
class FqxWinThread {
 public:
  using Proc = uint32_t (*)(void* param);
  // The exit code while the thread function has not returned.
  static constexpr uint32_t kStillActive = 259;

  // Starts a thread that calls proc(param) once, at once or (when
  // `suspended`) after Resume. Null when the system cannot create a thread.
  // Auto-delete starts set, as the framework's thread objects do.
  static std::unique_ptr<FqxWinThread> Begin(Proc proc, void* param, bool suspended);

  // A thread still suspended ends without calling its function. A running
  // thread is joined, unless auto-delete is set: then it is let go to end on
  // its own, and whatever its function uses must outlive it.
  ~FqxWinThread();
  FqxWinThread(const FqxWinThread&) = delete;
  FqxWinThread& operator=(const FqxWinThread&) = delete;

  // Lets a suspended thread run; nothing otherwise.
  void Resume();
  // Blocks until the function has returned (while the thread stays
  // suspended, until someone resumes it and it ends).
  void Wait();
  // The same with a limit; true when the function has returned.
  bool WaitFor(uint32_t milliseconds);
  bool IsSuspended() const;
  bool IsFinished() const;
  // The function's result, or kStillActive while it runs.
  uint32_t GetExitCode() const;

  bool AutoDelete() const { return m_autoDelete; }
  void SetAutoDelete(bool on) { m_autoDelete = on; }

 private:
  struct State;
  FqxWinThread() = default;
  static void Body(std::shared_ptr<State> state);
  void Join();

  // Shared with the running thread, so a let-go thread never touches freed
  // memory of this object.
  std::shared_ptr<State> m_state;
  std::mutex m_joinLock;  // guards m_thread: several threads may Wait
  std::thread m_thread;
  bool m_autoDelete = true;
};

}  // namespace fqx
