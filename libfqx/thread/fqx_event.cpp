/*
 * Gives a manual-reset event: a heap FqxKernelHandle holds a flag behind a mutex and condition
 * variable. SetEvent raises the flag and wakes every waiter, ResetEvent lowers it, and
 * WaitForSingleObject blocks until it is raised or the timeout passes. Waiting does not clear the
 * flag, so after one SetEvent all later waits succeed until a reset.
 */
#include "libfqx/thread/fqx_event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace fqx {

struct FqxKernelHandle {
  std::mutex lock;
  std::condition_variable changed;
  bool signalled = false;
};

FqxEvent::~FqxEvent() { delete m_handle; }

HRESULT FqxEvent::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxEvent) return Give(static_cast<FqxObject*>(this), out);
  return FqxKernelObject::QueryInterface(id, out);
}

bool FqxEvent::Create() {
  // A second Create fails and keeps the existing handle.
  if (m_handle) return false;
  m_handle = new (std::nothrow) FqxKernelHandle;
  m_lastError = m_handle ? kErrorSuccess : kErrorNotEnoughMemory;
  return m_lastError == kErrorSuccess || m_lastError == kErrorAlreadyExists;
}

FqxEvent* CreateFqxEvent(int line, const char* file) { return FqxCreate<FqxEvent>(line, file); }

bool SetEvent(FqxHandle event) {
  if (!event) return false;
  std::lock_guard<std::mutex> hold(event->lock);
  event->signalled = true;
  event->changed.notify_all();
  return true;
}

bool ResetEvent(FqxHandle event) {
  if (!event) return false;
  std::lock_guard<std::mutex> hold(event->lock);
  event->signalled = false;
  return true;
}

uint32_t WaitForSingleObject(FqxHandle event, uint32_t milliseconds) {
  if (!event) return kWaitFailed;
  std::unique_lock<std::mutex> hold(event->lock);
  // The predicate makes spurious wakeups go back to waiting.
  auto isSet = [&] { return event->signalled; };
  if (milliseconds == kInfinite) {
    event->changed.wait(hold, isSet);
    return kWaitObject0;
  }
  // wait_for with a predicate returns the flag's final value, so a set that lands at the deadline
  // still counts as signalled.
  return event->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), isSet) ? kWaitObject0
                                                                                       : kWaitTimeout;
}

}  // namespace fqx
