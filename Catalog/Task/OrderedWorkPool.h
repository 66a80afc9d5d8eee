// Jobs run on a pool of worker threads and come back finished in the order
// they were handed in, so one thread can apply their results in that order.
//
// The submitting thread owns the order: it submits, waits for the oldest
// job, takes its result (which the job wrote into storage of the
// submitter's) and pops it. At most `window` jobs are submitted and not yet
// popped, which bounds the memory of results that wait.
//
// All calls from one thread (the submitter); the jobs run on the workers,
// or on the submitter itself when no worker thread could be started.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hdx::MakeCatalog {

// One worker per core, at least one.
size_t DefaultWorkerCount();

class OrderedWorkPool {
 public:
  // The job; `worker` (0 to workers - 1) tells which worker runs it.
  using Job = std::function<void(size_t worker)>;

  OrderedWorkPool(size_t workers, size_t window);
  // Drops the jobs not begun, waits for those running and ends the workers.
  ~OrderedWorkPool();
  OrderedWorkPool(const OrderedWorkPool&) = delete;
  OrderedWorkPool& operator=(const OrderedWorkPool&) = delete;

  size_t WorkerCount() const { return m_workerCount; }
  // Submitted and not yet popped.
  size_t Pending() const { return m_pendingCount; }
  bool Full() const { return m_pendingCount >= m_window; }

  // Queues a job (an empty one is finished at once). Not while Full().
  void Submit(Job job);
  // Waits until the oldest pending job has finished; false when none is
  // pending.
  bool WaitOldest();
  // Waits until the oldest `count` pending jobs (at most all) have finished.
  void WaitOldest(size_t count);
  // Forgets the oldest pending job, which must have finished.
  void PopOldest();
  // Jobs not begun are dropped (they never run), running ones are waited
  // for; afterwards nothing is pending.
  void DropAll();

 private:
  class Worker;
  struct Slot {
    Job job;
    bool started = false;
    bool done = false;
  };
  void WorkLoop(size_t worker);
  // Waits on m_finished until `done` holds; caller holds m_lock.
  template <class Predicate>
  void WaitFinished(std::unique_lock<std::mutex>& hold, Predicate done);

  size_t m_workerCount = 0;
  size_t m_window;
  size_t m_pendingCount = 0;
  std::mutex m_lock;
  std::condition_variable m_queued;    // a job was queued, or the pool stops
  std::condition_variable m_finished;  // a job finished
  std::deque<Slot> m_slots;            // guarded by m_lock; pending, oldest first
  size_t m_nextToStart = 0;            // guarded by m_lock; index into m_slots
  size_t m_running = 0;                // guarded by m_lock
  size_t m_idle = 0;                   // guarded by m_lock; workers waiting for a job
  bool m_waiting = false;              // guarded by m_lock; the submitter waits on m_finished
  bool m_stop = false;                 // guarded by m_lock
  std::vector<std::unique_ptr<Worker>> m_workers;
};

}  // namespace hdx::MakeCatalog
