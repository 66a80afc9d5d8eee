// The message bridge without a display: the thread that made it stands in
// for the UI thread and runs queued messages when it pumps. A tests' bridge
// records every message, so tests drive workers and check what reached the
// windows; a tool's keeps none, so its memory does not grow with the work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "libfqx/thread/fqx_message_bridge.h"

namespace fqx {

class FqxMfcThread;

class HeadlessBridge : public MessageBridge {
 public:
  struct Record {
    MessageTargetId target = 0;
    uint32_t msg = 0;
    MsgWParam wParam = 0;
    MsgLParam lParam = 0;
    bool sent = false;       // Send rather than Post
    bool delivered = false;  // false: the receiver had gone
    MsgResult result = 0;
  };

  enum class Recording { kKeep, kNone };

  // The calling thread becomes the UI thread.
  explicit HeadlessBridge(Recording recording = Recording::kKeep);
  ~HeadlessBridge() override;

  // Runs the messages queued when it was called, in order; returns how many.
  // UI thread only; handlers may pump again.
  size_t Pump();
  // Pumps, and waits for more messages, until `done` holds; false when the
  // bridge is closed first. A test that hangs is ended by its runner's
  // limit, not by a guess of how long the work takes.
  bool PumpUntil(const std::function<bool()>& done);
  // The same, false when `timeout` passes first.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Pumps until `worker`, started after WakeAtEnd(this), has ended, waits
  // for it and runs what it posted last. Its final message may be missing
  // (a post that found no memory): a caller that saw none takes the end as
  // a failure. UI thread only.
  void PumpUntilEnded(FqxMfcThread& worker);
  // Ends a wait of PumpUntil for another look at `done`. Any thread.
  void Wake() noexcept override;
  // From now on Posts are dropped and Sends return 0 at once; Sends still
  // waiting are answered 0, so no worker stays blocked. Any thread.
  void Close();

  // What ran so far, in order (nothing without Recording::kKeep). UI
  // thread only.
  const std::vector<Record>& Records() const { return m_records; }
  bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }

 protected:
  void DoPost(MessageTargetId target, uint32_t msg, MsgWParam wParam, MsgLParam lParam) override;
  MsgResult DoSend(MessageTargetId target, uint32_t msg, MsgWParam wParam, MsgLParam lParam) override;

 private:
  struct Queued {
    Record record;
    std::shared_ptr<PendingSend> waiter;  // null for Posts
  };

  void Run(Queued& item);
  bool PumpUntilDeadline(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

  const std::thread::id m_uiThread;
  const bool m_keepRecords;
  std::mutex m_lock;  // guards m_queue, m_closed and m_woken
  std::condition_variable m_arrived;
  std::deque<Queued> m_queue;
  bool m_closed = false;
  bool m_woken = false;
  std::vector<Record> m_records;  // UI thread only
};

}  // namespace fqx
