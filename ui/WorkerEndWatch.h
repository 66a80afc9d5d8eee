// A progress dialog's watch on its worker's end. A worker's final message
// may never come: a post that found no memory is lost. The thread's end
// stands in for it: once the worker's thread has ended and every message
// queued before has been handled (the final one included, when it got
// through), the watch hands the end to the dialog, which takes the outcome
// from the worker. The worker's end wakes the event loop (WakeAtEnd), so
// nothing polls. UI thread only.
#pragma once

#include <wx/event.h>

#include <functional>

class wxWindow;

namespace fqx {
class FqxMfcThread;
class MessageBridge;
}  // namespace fqx

namespace hdx {

class WorkerEndWatch {
 public:
  // Looks on `dialog`'s idle time; `dialog` must outlive the watch.
  explicit WorkerEndWatch(wxWindow& dialog);
  ~WorkerEndWatch();
  WorkerEndWatch(const WorkerEndWatch&) = delete;
  WorkerEndWatch& operator=(const WorkerEndWatch&) = delete;

  // Watches `worker`, not started yet, whose messages go through `bridge`
  // (both outlive its thread): `ended` runs once, after its thread has
  // ended, unless Stop came first. It replaces a watch still going.
  void Watch(fqx::FqxMfcThread& worker, fqx::MessageBridge& bridge, std::function<void()> ended);
  // The dialog took the end from the final message: `ended` never runs.
  void Stop();

 private:
  void OnIdle(wxIdleEvent& event);

  wxWindow& m_dialog;
  fqx::FqxMfcThread* m_worker = nullptr;
  std::function<void()> m_ended;
};

}  // namespace hdx
