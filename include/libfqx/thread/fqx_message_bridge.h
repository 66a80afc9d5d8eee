// How workers and windows reach a receiver on the UI thread.
//
// Post queues a message and returns; Send waits for the handler's result
// (and runs it inline when called on the UI thread). Messages from one
// thread are delivered in the order given, Posts and Sends alike. A message
// whose receiver has gone is dropped (a dropped Send returns 0).
//
// Deadlock rules: a worker never holds a lock while it Sends; the UI thread
// waits for a worker only after that worker's final posted message.
//
// An implementation queues each message for the UI thread's loop (on wx,
// CallAfter), delivers it there with DeliverMessage, and completes a
// PendingSend for a Send made on another thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

#include "libfqx/thread/fqx_message_target.h"

namespace fqx {

// One message of a SendAll.
struct BridgedMessage {
  MessageTargetId target = 0;
  uint32_t msg = 0;
  MsgWParam wParam = 0;
  MsgLParam lParam = 0;
};

// Any thread may Post and Send. The bridge must outlive every worker that
// uses it.
class MessageBridge {
 public:
  virtual ~MessageBridge() = default;

  void Post(MessageTargetId target, uint32_t msg, MsgWParam wParam = 0, MsgLParam lParam = 0) {
    DoPost(target, msg, wParam, lParam);
  }
  MsgResult Send(MessageTargetId target, uint32_t msg, MsgWParam wParam = 0, MsgLParam lParam = 0) {
    return DoSend(target, msg, wParam, lParam);
  }

  // Sends the messages in order and returns when the last handler has run,
  // as a Send of each would, the answers dropped; an implementation may
  // hand them to the UI thread at once, so a worker waits for its loop once
  // rather than once a message.
  void SendAll(const std::vector<BridgedMessage>& messages) { DoSendAll(messages); }

  // Wakes the UI thread's wait for messages with none, so the waiting side
  // looks again at what it waits for (a worker's end, FqxMfcThread::
  // WakeAtEnd). Any thread; allocates nothing and never throws.
  virtual void Wake() noexcept {}

  template <class E>
    requires std::is_enum_v<E>
  void Post(MessageTargetId target, E msg, MsgWParam wParam = 0, MsgLParam lParam = 0) {
    DoPost(target, static_cast<uint32_t>(msg), wParam, lParam);
  }
  template <class E>
    requires std::is_enum_v<E>
  MsgResult Send(MessageTargetId target, E msg, MsgWParam wParam = 0, MsgLParam lParam = 0) {
    return DoSend(target, static_cast<uint32_t>(msg), wParam, lParam);
  }

 protected:
  virtual void DoPost(MessageTargetId target, uint32_t msg, MsgWParam wParam, MsgLParam lParam) = 0;
  virtual MsgResult DoSend(MessageTargetId target, uint32_t msg, MsgWParam wParam, MsgLParam lParam) = 0;
  // By default one Send each.
  virtual void DoSendAll(const std::vector<BridgedMessage>& messages) {
    for (const BridgedMessage& m : messages) DoSend(m.target, m.msg, m.wParam, m.lParam);
  }
};

// The waiting half of a Send made off the UI thread: the sender waits, the
// UI thread completes it after running the handler (or when the bridge
// closes). Shared between the two, e.g. through a shared_ptr.
class PendingSend {
 public:
  void Complete(MsgResult result) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_done) return;
    m_result = result;
    m_done = true;
    m_completed.notify_all();
  }
  MsgResult Wait() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_completed.wait(hold, [&] { return m_done; });
    return m_result;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_completed;
  bool m_done = false;
  MsgResult m_result = 0;
};

}  // namespace fqx
