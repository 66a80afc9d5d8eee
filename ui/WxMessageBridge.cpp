/*
 * Carries messages to the UI thread by queuing calls on the wx application, with a State shared
 * between the bridge and the queued calls. The closed flag, under the lock, is checked when a
 * message is queued and again when it runs. The waiting set holds each worker blocked in
 * QueueAndWait, so Close can answer it 0.
 */
#include "ui/WxMessageBridge.h"

#include <wx/app.h>

#include <mutex>
#include <set>
#include <thread>

namespace hdx {

struct WxMessageBridge::State {
  // The constructing thread becomes the UI thread.
  const std::thread::id uiThread = std::this_thread::get_id();
  std::mutex lock;  // guards closed and waiting
  bool closed = false;
  std::set<std::shared_ptr<fqx::PendingSend>> waiting;

  bool IsClosed() {
    std::lock_guard<std::mutex> hold(lock);
    return closed;
  }
};

WxMessageBridge::WxMessageBridge() : m_state(std::make_shared<State>()) {}

WxMessageBridge::~WxMessageBridge() { Close(); }

bool WxMessageBridge::OnUiThread() const { return std::this_thread::get_id() == m_state->uiThread; }

void WxMessageBridge::Close() {
  std::set<std::shared_ptr<fqx::PendingSend>> left;
  {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->closed = true;
    left.swap(m_state->waiting);
  }
  // Answered outside the lock, as each Complete wakes a worker.
  for (const auto& waiter : left) waiter->Complete(0);
}

void WxMessageBridge::Wake() noexcept {
  std::lock_guard<std::mutex> hold(m_state->lock);
  // Queues no message: it comes when memory may be gone.
  if (!m_state->closed && wxTheApp) wxWakeUpIdle();
}

void WxMessageBridge::DoPost(fqx::MessageTargetId target, uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  std::lock_guard<std::mutex> hold(m_state->lock);
  // Queued under the lock, so a Close on another thread cannot come between
  // the test and the queueing, and the order of one thread's messages holds.
  if (m_state->closed || !wxTheApp) return;
  std::shared_ptr<State> state = m_state;
  wxTheApp->CallAfter([state, target, msg, wParam, lParam] {
    if (state->IsClosed()) return;
    fqx::DeliverMessage(target, msg, wParam, lParam, nullptr);
  });
}

fqx::MsgResult WxMessageBridge::DoSend(fqx::MessageTargetId target, uint32_t msg, fqx::MsgWParam wParam,
                                       fqx::MsgLParam lParam) {
  // A Send on the UI thread cannot wait for a queued call, which could only run on this same
  // thread, so it delivers directly.
  if (OnUiThread()) {
    if (m_state->IsClosed()) return 0;
    fqx::MsgResult result = 0;
    fqx::DeliverMessage(target, msg, wParam, lParam, &result);
    return result;
  }
  return QueueAndWait([target, msg, wParam, lParam](State& state) {
    fqx::MsgResult result = 0;
    if (!state.IsClosed()) fqx::DeliverMessage(target, msg, wParam, lParam, &result);
    return result;
  });
}

void WxMessageBridge::DoSendAll(const std::vector<fqx::BridgedMessage>& messages) {
  if (messages.empty()) return;
  if (OnUiThread()) {
    // Each DoSend checks the closed flag, so messages after a Close are dropped.
    for (const fqx::BridgedMessage& m : messages) DoSend(m.target, m.msg, m.wParam, m.lParam);
    return;
  }
  QueueAndWait([messages](State& state) {
    for (const fqx::BridgedMessage& m : messages) {
      // A handler may close the bridge: what follows is dropped then.
      if (state.IsClosed()) break;
      fqx::MsgResult ignored = 0;
      fqx::DeliverMessage(m.target, m.msg, m.wParam, m.lParam, &ignored);
    }
    return fqx::MsgResult{0};
  });
}

fqx::MsgResult WxMessageBridge::QueueAndWait(std::function<fqx::MsgResult(State&)> deliver) {
  auto waiter = std::make_shared<fqx::PendingSend>();
  {
    std::lock_guard<std::mutex> hold(m_state->lock);
    // A closed bridge answers 0 without queuing or waiting.
    if (m_state->closed || !wxTheApp) return 0;
    // Registered before queuing, so a Close from now on can answer this waiter.
    m_state->waiting.insert(waiter);
    std::shared_ptr<State> state = m_state;
    wxTheApp->CallAfter([state, waiter, deliver = std::move(deliver)] {
      waiter->Complete(deliver(*state));
      std::lock_guard<std::mutex> hold(state->lock);
      // When Close already took the waiter, this erase finds nothing.
      state->waiting.erase(waiter);
    });
  }
  // The wait is outside the lock, so the UI thread can take it to run the delivery.
  return waiter->Wait();
}

}  // namespace hdx
