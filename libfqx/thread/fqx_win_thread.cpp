/*
 * Runs a procedure on a std::thread that can start held back, as a Windows-style suspended thread.
 * Begin makes a shared State and a thread running Body, which waits on the condition variable
 * until Resume moves the phase to running or the destructor marks it abandoned. Body then stores
 * the exit code and the finished phase under the lock, where Wait, WaitFor, IsFinished and
 * GetExitCode read them. Wait and WaitFor then join. The State is shared, so a detached thread
 * still has it after the object is gone.
 */
#include "libfqx/thread/fqx_win_thread.h"

#include <chrono>
#include <condition_variable>
#include <new>
#include <system_error>

namespace fqx {

struct FqxWinThread::State {
  enum class Phase { kSuspended, kRunning, kFinished };

  std::mutex lock;
  std::condition_variable changed;
  Phase phase = Phase::kSuspended;
  bool abandoned = false;  // released without ever running
  // Stays kStillActive until Body stores the procedure's result, or 0 when the thread is
  // abandoned.
  uint32_t exitCode = kStillActive;
  Proc proc = nullptr;
  void* param = nullptr;
};

void FqxWinThread::Body(std::shared_ptr<State> state) {
  using Phase = State::Phase;
  {
    std::unique_lock<std::mutex> hold(state->lock);
    // An abandoned thread never calls proc: it reports exit code 0 and finishes, so a destructor
    // that joins it does not hang.
    state->changed.wait(hold, [&] { return state->phase != Phase::kSuspended || state->abandoned; });
    if (state->abandoned) {
      state->exitCode = 0;
      state->phase = Phase::kFinished;
      state->changed.notify_all();
      return;
    }
  }
  // The procedure runs outside the lock, so Resume, IsFinished and GetExitCode do not block while
  // it works.
  const uint32_t code = state->proc(state->param);
  std::lock_guard<std::mutex> hold(state->lock);
  state->exitCode = code;
  state->phase = Phase::kFinished;
  state->changed.notify_all();
}

std::unique_ptr<FqxWinThread> FqxWinThread::Begin(Proc proc, void* param, bool suspended) {
  if (!proc) return nullptr;
  try {
    std::unique_ptr<FqxWinThread> thread(new FqxWinThread);
    thread->m_state = std::make_shared<State>();
    thread->m_state->proc = proc;
    thread->m_state->param = param;
    thread->m_thread = std::thread(Body, thread->m_state);
    // With suspended false the thread starts at once; otherwise the caller must Resume it or
    // destroy the object.
    if (!suspended) thread->Resume();
    return thread;
  } catch (const std::system_error&) {
    // If std::thread could not start, the unique_ptr destroys the object; its destructor finds no
    // joinable thread and returns.
    return nullptr;  // no thread left to run
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

FqxWinThread::~FqxWinThread() {
  if (!m_state) return;  // Begin failed before the state existed
  bool letGo = false;
  {
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (m_state->phase == State::Phase::kSuspended) {
      m_state->abandoned = true;
      m_state->changed.notify_all();
    }
    // Only an auto-delete thread still running is detached. A suspended one was just told to
    // abandon, and a finished one has ended, so joining either returns promptly.
    letGo = m_autoDelete && m_state->phase == State::Phase::kRunning;
  }
  // Shared with Join, so a Wait on another thread and the destructor never join the same
  // std::thread twice.
  std::lock_guard<std::mutex> hold(m_joinLock);
  if (!m_thread.joinable()) return;
  if (letGo) {
    m_thread.detach();
  } else {
    m_thread.join();
  }
}

void FqxWinThread::Resume() {
  std::lock_guard<std::mutex> hold(m_state->lock);
  if (m_state->phase != State::Phase::kSuspended) return;
  m_state->phase = State::Phase::kRunning;
  m_state->changed.notify_all();
}

void FqxWinThread::Wait() {
  {
    std::unique_lock<std::mutex> hold(m_state->lock);
    m_state->changed.wait(hold, [&] { return m_state->phase == State::Phase::kFinished; });
  }
  Join();
}

bool FqxWinThread::WaitFor(uint32_t milliseconds) {
  {
    std::unique_lock<std::mutex> hold(m_state->lock);
    // False on timeout without joining; with 0 milliseconds this only checks whether the thread
    // has finished.
    if (!m_state->changed.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                   [&] { return m_state->phase == State::Phase::kFinished; })) {
      return false;
    }
  }
  Join();
  return true;
}

void FqxWinThread::Join() {
  std::lock_guard<std::mutex> hold(m_joinLock);
  if (m_thread.joinable()) m_thread.join();
}

bool FqxWinThread::IsSuspended() const {
  std::lock_guard<std::mutex> hold(m_state->lock);
  return m_state->phase == State::Phase::kSuspended;
}

bool FqxWinThread::IsFinished() const {
  std::lock_guard<std::mutex> hold(m_state->lock);
  return m_state->phase == State::Phase::kFinished;
}

uint32_t FqxWinThread::GetExitCode() const {
  std::lock_guard<std::mutex> hold(m_state->lock);
  return m_state->exitCode;
}

}  // namespace fqx
