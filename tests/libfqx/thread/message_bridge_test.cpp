/*
 * Tests for HeadlessBridge, a MessageBridge that carries Post and Send calls from worker threads
 * to targets whose handlers run on the thread that pumps it. ScriptWorker plays scripted steps on
 * a worker, while the test thread calls Pump or PumpUntil to deliver queued messages in order; a
 * worker's Send blocks until the pump has run its handler and returns the handler's result. A Send
 * made on the test thread runs at once, ahead of queued Posts. Messages may be kept as Records
 * noting whether each was sent and delivered; those to destroyed targets, to id 0 or after Close
 * are dropped, and any Send of them gets 0.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace fqx {
namespace {

using WM = ProgressMessage;

// A window stand-in: records what reached it and on which thread, and
// answers wParam + its own bias.
class RecordingTarget : public MessageTarget {
 public:
  // One delivery as the target saw it, with the thread that ran the handler, so tests can check it
  // was the pumping thread.
  struct Seen {
    uint32_t msg;
    MsgWParam wParam;
    MsgLParam lParam;
    std::thread::id thread;
  };
  explicit RecordingTarget(MsgResult bias = 0) : m_bias(bias) {}
  // The returned wParam + bias tells which target answered a Send: wParam 2 to a target with bias
  // 100 gives 102.
  MsgResult OnAppMessage(uint32_t msg, MsgWParam wParam, MsgLParam lParam) override {
    seen.push_back({msg, wParam, lParam, std::this_thread::get_id()});
    if (onMessage) onMessage(msg);
    return static_cast<MsgResult>(wParam) + m_bias;
  }
  std::vector<Seen> seen;
  // Optional hook run after each message is recorded, used to post from inside a handler or to see
  // when a Send returned.
  std::function<void(uint32_t)> onMessage;

 private:
  const MsgResult m_bias;
};

// One scripted call: send chooses Send over Post, and the other fields are passed to the bridge
// unchanged.
struct Step {
  bool send;
  MessageTargetId target;
  uint32_t msg;
  MsgWParam wParam;
  MsgLParam lParam;
};

// A worker that plays a list of Posts and Sends and keeps what each Send
// returned.
class ScriptWorker : public FqxMfcThread {
 public:
  ScriptWorker(MessageBridge& bridge, std::vector<Step> steps) : m_bridge(bridge), m_steps(std::move(steps)) {}
  ~ScriptWorker() override {
    // A failed test may leave this worker blocked in a Send nobody pumps.
    if (auto* headless = dynamic_cast<HeadlessBridge*>(&m_bridge)) headless->Close();
    // StopAndWait joins the thread, so Run never outlives m_bridge or m_steps.
    StopAndWait();
  }
  uint32_t Run() override {
    for (const Step& s : m_steps) {
      if (s.send) {
        // Send results are kept in step order; only the test thread reads them, after Wait, so no
        // lock is used.
        sendResults.push_back(m_bridge.Send(s.target, s.msg, s.wParam, s.lParam));
      } else {
        m_bridge.Post(s.target, s.msg, s.wParam, s.lParam);
      }
    }
    return 0;
  }
  std::vector<MsgResult> sendResults;  // read after Wait

 private:
  MessageBridge& m_bridge;
  const std::vector<Step> m_steps;
};

// Used as a PumpUntil stop condition, so it needs the bridge to keep Records.
bool SawMessage(const HeadlessBridge& bridge, uint32_t msg) {
  for (const HeadlessBridge::Record& r : bridge.Records()) {
    if (r.msg == msg) return true;
  }
  return false;
}

TEST(HeadlessBridge, WorkerPostsAndSendsArriveInOrderOnTheUiThread) {
  HeadlessBridge bridge;
  RecordingTarget dialog(100), frame(1000);
  const MessageTargetId d = dialog.TargetId(), f = frame.TargetId();
  // The final Post of done tells the pump loop that the worker has played every step.
  const uint32_t done = MessageId(WM::WM_APP_WORKER_DONE);
  // Three Sends: wParam 2 to dialog (bias 100) gives 102, 5 to frame (bias 1000) gives 1005 and 6
  // to dialog gives 106.
  const std::vector<Step> steps = {
      {false, d, MessageId(WM::WM_APP_MAKE_TASK_BEGIN), 1, 0},
      {true, d, MessageId(WM::WM_APP_MAKE_TASK_PROGRESS), 2, -5},
      {false, f, MessageId(FrameMessage::WM_APP_FLUSH_LOG), 3, 0},
      {false, d, MessageId(WM::WM_APP_MAKE_TASK_PROGRESS), 4, 0},
      {true, f, MessageId(FrameMessage::WM_APP_FLUSH_LOG), 5, 0},
      {true, d, MessageId(WM::WM_APP_MAKE_TASK_BEGIN), 6, 0},
      {false, d, done, 7, 0},
  };
  ScriptWorker worker(bridge, steps);
  ASSERT_TRUE(worker.Start());
  // PumpUntil delivers on this thread until the predicate holds; the worker's Sends can return
  // only while it pumps.
  ASSERT_TRUE(bridge.PumpUntil([&] { return SawMessage(bridge, done); }));
  worker.Wait();

  const auto& records = bridge.Records();
  ASSERT_EQ(records.size(), steps.size());
  // Records follow the worker's call order with Posts and Sends mixed, so both go through one
  // ordered queue.
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].target, steps[i].target);
    EXPECT_EQ(records[i].msg, steps[i].msg);
    EXPECT_EQ(records[i].wParam, steps[i].wParam);
    EXPECT_EQ(records[i].lParam, steps[i].lParam);
    EXPECT_EQ(records[i].sent, steps[i].send);
    EXPECT_TRUE(records[i].delivered);
  }
  EXPECT_EQ(worker.sendResults, (std::vector<MsgResult>{102, 1005, 106}));
  for (const RecordingTarget* t : {&dialog, &frame}) {
    for (const RecordingTarget::Seen& s : t->seen) EXPECT_EQ(s.thread, std::this_thread::get_id());
  }
  // Five of the seven steps name dialog and two name frame.
  EXPECT_EQ(dialog.seen.size(), 5u);
  EXPECT_EQ(frame.seen.size(), 2u);
}

TEST(HeadlessBridge, WorkerSendBlocksUntilThePumpRunsIt) {
  HeadlessBridge bridge;
  RecordingTarget dialog;
  std::atomic<bool> sendReturned{false};
  bool returnedBeforeHandler = true;
  // The handler notes whether Send had already returned when it ran; false shows the Send stayed
  // blocked until the pump delivered it.
  dialog.onMessage = [&](uint32_t) { returnedBeforeHandler = sendReturned.load(); };
  struct Sender : FqxMfcThread {
    Sender(HeadlessBridge& b, MessageTargetId t, std::atomic<bool>& r) : bridge(b), target(t), returned(r) {}
    ~Sender() override {
      // Close comes first so a Send that was never pumped is released before the thread is joined.
      bridge.Close();
      StopAndWait();
    }
    uint32_t Run() override {
      // Send accepts the message enumerator without MessageId; the handler answers 42 + bias 0,
      // which becomes the exit code.
      const MsgResult r = bridge.Send(target, WM::WM_APP_COMPARE_PERCENT, 42);
      returned.store(true);
      return static_cast<uint32_t>(r);
    }
    HeadlessBridge& bridge;
    MessageTargetId target;
    std::atomic<bool>& returned;
  } sender(bridge, dialog.TargetId(), sendReturned);
  ASSERT_TRUE(sender.Start());
  ASSERT_TRUE(bridge.PumpUntil([&] { return !dialog.seen.empty(); }));
  EXPECT_FALSE(returnedBeforeHandler);
  sender.Wait();
  uint32_t code = 0;
  ASSERT_TRUE(sender.GetExitCode(&code));
  EXPECT_EQ(code, 42u);
}

TEST(HeadlessBridge, SendOnTheUiThreadRunsInlineAheadOfQueuedPosts) {
  HeadlessBridge bridge;
  RecordingTarget pane(1);
  bridge.Post(pane.TargetId(), FrameMessage::WM_APP_SAVE_STATE, 10);
  // On the test thread Send runs the handler inline and returns 20 + 1 = 21, while the earlier
  // Post stays queued.
  EXPECT_EQ(bridge.Send(pane.TargetId(), FrameMessage::WM_APP_APPLY_LAYOUT, 20), 21);
  ASSERT_EQ(pane.seen.size(), 1u);  // the Post still waits for a pump
  // The inline Send is seen first and the queued Post second.
  EXPECT_EQ(pane.seen[0].msg, 0x8002u);
  // Pump returns the number of queued messages it delivered.
  EXPECT_EQ(bridge.Pump(), 1u);
  ASSERT_EQ(pane.seen.size(), 2u);
  EXPECT_EQ(pane.seen[1].msg, 0x8001u);
  // Records are in delivery order, so the inline Send comes first even though the Post was made
  // earlier.
  ASSERT_EQ(bridge.Records().size(), 2u);
  EXPECT_TRUE(bridge.Records()[0].sent);
  EXPECT_FALSE(bridge.Records()[1].sent);
}

// A tool's bridge runs for as long as the tool works: it delivers what a
// worker posts and sends, and keeps none of it.
TEST(HeadlessBridge, WithoutRecordingNothingDeliveredIsKept) {
  HeadlessBridge bridge(HeadlessBridge::Recording::kNone);
  RecordingTarget dialog(1);
  const uint32_t done = MessageId(WM::WM_APP_WORKER_DONE);
  std::vector<Step> steps;
  // Even steps Send and odd steps Post, 2500 of each; the last Send carries wParam 4998, so with
  // bias 1 it returns 4999.
  for (MsgWParam i = 0; i < 5000; ++i) steps.push_back({i % 2 == 0, dialog.TargetId(), 0x8004, i, 0});
  steps.push_back({false, dialog.TargetId(), done, 0, 0});
  ScriptWorker worker(bridge, steps);
  ASSERT_TRUE(worker.Start());
  // The stop condition checks the target's own list because kNone keeps no Records.
  ASSERT_TRUE(bridge.PumpUntil([&] { return !dialog.seen.empty() && dialog.seen.back().msg == done; }));
  worker.Wait();
  EXPECT_EQ(dialog.seen.size(), steps.size());
  EXPECT_EQ(worker.sendResults.size(), 2500u);
  EXPECT_EQ(worker.sendResults.back(), 4999);
  // 1 + bias 1 = 2.
  EXPECT_EQ(bridge.Send(dialog.TargetId(), 0x8004, 1), 2);  // inline on the UI thread
  EXPECT_TRUE(bridge.Records().empty());
}

TEST(HeadlessBridge, MessagesToADestroyedTargetAreDropped) {
  HeadlessBridge bridge;
  auto dialog = std::make_unique<RecordingTarget>();
  RecordingTarget survivor;
  const MessageTargetId gone = dialog->TargetId();
  // Both messages are queued while dialog is alive, and it is destroyed before the pump, so
  // delivery must look the id up at that moment.
  bridge.Post(gone, WM::WM_APP_PROGRESS_TOTAL, 50);
  bridge.Post(survivor.TargetId(), WM::WM_APP_PROGRESS_TOTAL, 60);
  dialog.reset();
  EXPECT_FALSE(IsLiveTarget(gone));
  // An inline Send to a dead id returns 0 and still adds a Record, marked not delivered.
  EXPECT_EQ(bridge.Send(gone, WM::WM_APP_PROGRESS_STEP, 1), 0);
  EXPECT_EQ(bridge.Pump(), 2u);
  EXPECT_EQ(bridge.Send(0, WM::WM_APP_PROGRESS_STEP, 1), 0);  // 0 names no one

  const auto& records = bridge.Records();
  // The four Records are the inline Send to gone, the Post to gone, the Post to survivor, and the
  // Send to id 0.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_FALSE(records[0].delivered);  // the inline Send
  EXPECT_FALSE(records[1].delivered);
  EXPECT_TRUE(records[2].delivered);
  EXPECT_FALSE(records[3].delivered);
  ASSERT_EQ(survivor.seen.size(), 1u);
  EXPECT_EQ(survivor.seen[0].wParam, 60u);
}

TEST(HeadlessBridge, WorkerSendToADestroyedTargetReturnsZero) {
  HeadlessBridge bridge;
  MessageTargetId gone;
  {
    RecordingTarget dialog(7);
    gone = dialog.TargetId();
  }
  RecordingTarget dialog(7);
  const uint32_t done = MessageId(WM::WM_APP_WORKER_DONE);
  // The first Send names a destroyed target and gets 0; the second reaches the live dialog and
  // returns 9 + 7 = 16.
  ScriptWorker worker(bridge, {{true, gone, 0x8004, 9, 0}, {true, dialog.TargetId(), 0x8004, 9, 0},
                               {false, dialog.TargetId(), done, 0, 0}});
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(bridge.PumpUntil([&] { return SawMessage(bridge, done); }));
  worker.Wait();
  EXPECT_EQ(worker.sendResults, (std::vector<MsgResult>{0, 16}));
  // The new dialog gets a fresh id, so a stale id cannot reach a new object.
  EXPECT_NE(gone, dialog.TargetId());  // ids are not reused
}

TEST(HeadlessBridge, MessagesPostedByAHandlerWaitForTheNextPump) {
  HeadlessBridge bridge;
  RecordingTarget frame;
  // A message posted during Pump waits for the next Pump, so each of the first two Pumps below
  // delivers 1 and the third finds nothing.
  frame.onMessage = [&](uint32_t msg) {
    if (msg == MessageId(FrameMessage::WM_APP_DOCUMENT_RESET)) {
      bridge.Post(frame.TargetId(), FrameMessage::WM_APP_SEARCH_END);
    }
  };
  bridge.Post(frame.TargetId(), FrameMessage::WM_APP_DOCUMENT_RESET);
  EXPECT_EQ(bridge.Pump(), 1u);
  ASSERT_EQ(frame.seen.size(), 1u);
  EXPECT_EQ(bridge.Pump(), 1u);
  ASSERT_EQ(frame.seen.size(), 2u);
  EXPECT_EQ(frame.seen[1].msg, 0x800Bu);
  EXPECT_EQ(bridge.Pump(), 0u);
}

TEST(HeadlessBridge, CloseReleasesAWaitingSenderAndDropsLaterMessages) {
  HeadlessBridge bridge;
  RecordingTarget dialog(5);
  ScriptWorker worker(bridge, {{true, dialog.TargetId(), 0x8004, 1, 0}});
  ASSERT_TRUE(worker.Start());
  bridge.Close();  // before or after the worker queued its Send: either way it gets 0
  // WaitFor with a limit keeps a stuck worker from hanging the test and must report that it ended.
  ASSERT_TRUE(worker.WaitFor(30000));
  EXPECT_EQ(worker.sendResults, (std::vector<MsgResult>{0}));
  // After Close, Post, Send and Pump do nothing: Send returns 0 and dialog sees no message.
  bridge.Post(dialog.TargetId(), 0x8000);
  EXPECT_EQ(bridge.Send(dialog.TargetId(), 0x8000, 3), 0);
  EXPECT_EQ(bridge.Pump(), 0u);
  EXPECT_TRUE(dialog.seen.empty());
}

TEST(HeadlessBridge, PumpUntilGivesUpWhenNothingComes) {
  HeadlessBridge bridge;
  // With a 20 ms limit and a predicate that never holds, PumpUntil returns false.
  EXPECT_FALSE(bridge.PumpUntil([] { return false; }, std::chrono::milliseconds(20)));
}

// Without a limit it waits for as long as the work takes, and no longer
// than the bridge is open.
TEST(HeadlessBridge, PumpUntilWithoutALimitEndsWhenTheBridgeCloses) {
  HeadlessBridge bridge;
  // Close from another thread ends an unlimited PumpUntil, which returns false because its
  // predicate never held.
  std::thread closer([&] { bridge.Close(); });
  EXPECT_FALSE(bridge.PumpUntil([] { return false; }));
  closer.join();
}

}  // namespace
}  // namespace fqx
