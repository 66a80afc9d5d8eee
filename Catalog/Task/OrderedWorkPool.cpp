#include "Catalog/Task/OrderedWorkPool.h"

#include <algorithm>
#include <thread>

#include "libfqx/thread/fqx_mfc_thread.h"
#include "platform/cpu_count.h"

namespace hdx::MakeCatalog {

size_t DefaultWorkerCount() { return platform::UsableCores(); }

class OrderedWorkPool::Worker : public fqx::FqxMfcThread {
 public:
  Worker(OrderedWorkPool* pool, size_t index) : m_pool(pool), m_index(index) {}
  uint32_t Run() override {
    m_pool->WorkLoop(m_index);
    return 0;
  }

 private:
  OrderedWorkPool* m_pool;
  size_t m_index;
};

OrderedWorkPool::OrderedWorkPool(size_t workers, size_t window) : m_window(std::max<size_t>(1, window)) {
  workers = std::max<size_t>(1, workers);
  for (size_t i = 0; i < workers; ++i) {
    auto worker = std::make_unique<Worker>(this, i);
    if (!worker->Start()) break;
    m_workers.push_back(std::move(worker));
  }
  // Without a thread the submitter runs each job itself, as one worker.
  m_workerCount = std::max<size_t>(1, m_workers.size());
}

OrderedWorkPool::~OrderedWorkPool() {
  DropAll();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
  }
  m_queued.notify_all();
  for (auto& worker : m_workers) worker->Wait();
}

template <class Predicate>
void OrderedWorkPool::WaitFinished(std::unique_lock<std::mutex>& hold, Predicate done) {
  while (!done()) {
    m_waiting = true;
    m_finished.wait(hold);
    m_waiting = false;
  }
}

void OrderedWorkPool::Submit(Job job) {
  ++m_pendingCount;
  if (!job || m_workers.empty()) {
    if (job) job(0);
    std::lock_guard<std::mutex> hold(m_lock);
    m_slots.push_back({Job(), true, true});
    return;
  }
  bool idle = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_slots.push_back({std::move(job), false, false});
    idle = m_idle > 0;
  }
  // A busy worker takes the job when it is done: waking nobody spares a
  // system call per job.
  if (idle) m_queued.notify_one();
}

bool OrderedWorkPool::WaitOldest() {
  std::unique_lock<std::mutex> hold(m_lock);
  if (m_slots.empty()) return false;
  WaitFinished(hold, [&] { return m_slots.front().done; });
  return true;
}

void OrderedWorkPool::WaitOldest(size_t count) {
  std::unique_lock<std::mutex> hold(m_lock);
  WaitFinished(hold, [&] {
    const size_t end = std::min(count, m_slots.size());
    for (size_t i = 0; i < end; ++i)
      if (!m_slots[i].done) return false;
    return true;
  });
}

void OrderedWorkPool::PopOldest() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_slots.empty() || !m_slots.front().done) return;
  m_slots.pop_front();
  if (m_nextToStart > 0) --m_nextToStart;
  --m_pendingCount;
}

void OrderedWorkPool::DropAll() {
  std::unique_lock<std::mutex> hold(m_lock);
  // What no worker took yet never starts.
  for (size_t i = m_nextToStart; i < m_slots.size(); ++i) {
    m_slots[i].job = Job();
    m_slots[i].started = m_slots[i].done = true;
  }
  m_nextToStart = m_slots.size();
  WaitFinished(hold, [&] { return m_running == 0; });
  m_slots.clear();
  m_nextToStart = 0;
  m_pendingCount = 0;
}

void OrderedWorkPool::WorkLoop(size_t worker) {
  std::unique_lock<std::mutex> hold(m_lock);
  for (;;) {
    for (;;) {
      // Jobs finished at submission are passed over.
      while (m_nextToStart < m_slots.size() && m_slots[m_nextToStart].started) ++m_nextToStart;
      if (m_stop || m_nextToStart < m_slots.size()) break;
      ++m_idle;
      m_queued.wait(hold);
      --m_idle;
    }
    if (m_stop) return;
    // A deque keeps references across pushes and pops at its ends, and a
    // slot is popped only once done.
    Slot& slot = m_slots[m_nextToStart++];
    slot.started = true;
    Job job = std::move(slot.job);
    ++m_running;
    hold.unlock();
    job(worker);
    job = Job();
    hold.lock();
    --m_running;
    slot.done = true;
    // Only what the submitter may be waiting for wakes it: the oldest job
    // done, or none running.
    if (m_waiting && (m_running == 0 || m_slots.front().done)) m_finished.notify_all();
  }
}

}  // namespace hdx::MakeCatalog
