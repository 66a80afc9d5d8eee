/*
 * Stands in for a UI message loop without a window system. Messages posted or sent from any thread
 * go into one locked queue, and Pump runs them through DeliverMessage. A send made on the thread
 * that built the bridge runs at once; one made elsewhere queues a PendingSend and blocks until its
 * message is run, or until Close completes it with 0. Each delivered message can be kept as a
 * Record, and Close refuses further posts and sends.
 */
#include "libfqx/thread/fqx_headless_bridge.h"

#include <utility>

#include "libfqx/thread/fqx_mfc_thread.h"

namespace fqx {

HeadlessBridge::HeadlessBridge(Recording recording)
    : m_uiThread(std::this_thread::get_id()), m_keepRecords(recording == Recording::kKeep) {}

HeadlessBridge::~HeadlessBridge() { Close(); }

void HeadlessBridge::DoPost(MessageTargetId target, uint32_t msg, MsgWParam wParam, MsgLParam lParam) {
  std::lock_guard<std::mutex> hold(m_lock);
  // After Close, posts are dropped silently.
  if (m_closed) return;
  m_queue.push_back(Queued{Record{target, msg, wParam, lParam, false, false, 0}, nullptr});
  m_arrived.notify_all();
}

MsgResult HeadlessBridge::DoSend(MessageTargetId target, uint32_t msg, MsgWParam wParam, MsgLParam lParam) {
  if (OnUiThread()) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_closed) return 0;
    }
    Queued item{Record{target, msg, wParam, lParam, true, false, 0}, nullptr};
    // Run is called outside m_lock, so the handler may itself post or send.
    Run(item);
    return item.record.result;
  }
  auto waiter = std::make_shared<PendingSend>();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_closed) return 0;
    m_queue.push_back(Queued{Record{target, msg, wParam, lParam, true, false, 0}, waiter});
    m_arrived.notify_all();
  }
  // Blocks without holding m_lock; the pump or Close completes the waiter.
  return waiter->Wait();
}

void HeadlessBridge::Run(Queued& item) {
  Record& r = item.record;
  r.delivered = DeliverMessage(r.target, r.msg, r.wParam, r.lParam, &r.result);
  if (m_keepRecords) m_records.push_back(r);
  if (item.waiter) item.waiter->Complete(r.result);
}

size_t HeadlessBridge::Pump() {
  size_t limit;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    limit = m_queue.size();  // messages queued by the handlers wait for the next pump
  }
  size_t ran = 0;
  for (; ran < limit; ++ran) {
    Queued item;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_queue.empty()) break;  // a nested pump took them
      item = std::move(m_queue.front());
      m_queue.pop_front();
    }
    Run(item);
  }
  return ran;
}

bool HeadlessBridge::PumpUntil(const std::function<bool()>& done) {
  return PumpUntilDeadline(done, std::chrono::steady_clock::time_point::max());
}

bool HeadlessBridge::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return PumpUntilDeadline(done, std::chrono::steady_clock::now() + timeout);
}

bool HeadlessBridge::PumpUntilDeadline(const std::function<bool()>& done,
                                       std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Pumps before checking done, so messages already queued run even when done is true at entry.
    Pump();
    if (done()) return true;
    std::unique_lock<std::mutex> hold(m_lock);
    // m_woken lets Wake end the wait so done is checked again without any message arriving.
    const auto woken = [&] { return !m_queue.empty() || m_closed || m_woken; };
    if (deadline == std::chrono::steady_clock::time_point::max()) {
      m_arrived.wait(hold, woken);
    } else if (!m_arrived.wait_until(hold, deadline, woken)) {
      hold.unlock();
      // On timeout the result is done's value at that moment.
      return done();
    }
    m_woken = false;
    // After Close the wait predicate stays true, so waiting again would spin; with an empty queue
    // the loop ends.
    if (m_closed && m_queue.empty()) {
      hold.unlock();
      return done();
    }
  }
}

void HeadlessBridge::PumpUntilEnded(FqxMfcThread& worker) {
  PumpUntil([&] { return worker.Ended(); });
  // Once the worker reports it ended, Wait joins it, and the last Pump runs whatever it queued
  // before ending.
  worker.Wait();
  Pump();
}

void HeadlessBridge::Wake() noexcept {
  std::lock_guard<std::mutex> hold(m_lock);
  m_woken = true;
  m_arrived.notify_all();
}

void HeadlessBridge::Close() {
  std::deque<Queued> left;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closed = true;
    // Swapping the queue out lets the waiters be completed after the lock is released.
    left.swap(m_queue);
    m_arrived.notify_all();
  }
  for (Queued& item : left) {
    // Posted items are dropped without running, and blocked senders get 0.
    if (item.waiter) item.waiter->Complete(0);
  }
}

}  // namespace fqx
