#include "ui/WxMessageBridge.h"

#include <wx/app.h>
#include <wx/dialog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "libfqx/thread/fqx_mfc_thread.h"
#include "ui/support/GuiTest.h"

namespace {

using fqx::MsgLParam;
using fqx::MsgResult;
using fqx::MsgWParam;

constexpr uint32_t kDone = 0x8000;

struct Seen {
  uint32_t msg;
  MsgWParam wParam;
  std::thread::id thread;
};

// A modal dialog standing in for a progress dialog: records each message
// and answers wParam * 2; the final message closes it.
class ReceivingDialog : public wxDialog, public fqx::MessageTarget {
 public:
  ReceivingDialog() : wxDialog(nullptr, wxID_ANY, "receiver") {}
  MsgResult OnAppMessage(uint32_t msg, MsgWParam wParam, MsgLParam) override {
    seen.push_back({msg, wParam, std::this_thread::get_id()});
    if (onMessage) onMessage(msg);
    if (msg == kDone) {
      if (onDone) onDone();
      EndModal(wxID_OK);
    }
    return static_cast<MsgResult>(wParam * 2);
  }
  std::vector<Seen> seen;
  std::function<void()> onDone;
  std::function<void(uint32_t)> onMessage;
};

// Sends odd-numbered messages and posts even-numbered ones, then posts the
// final message.
class Worker : public fqx::FqxMfcThread {
 public:
  Worker(fqx::MessageBridge& bridge, fqx::MessageTargetId target) : m_bridge(bridge), m_target(target) {}
  ~Worker() override { StopAndWait(); }
  uint32_t Run() override {
    for (uint32_t i = 1; i <= 40; ++i) {
      if (i % 2) answers.push_back(m_bridge.Send(m_target, 0x8100 + i, i));
      else m_bridge.Post(m_target, 0x8100 + i, i);
    }
    m_bridge.Post(m_target, kDone);
    return 0;
  }
  std::vector<MsgResult> answers;

 private:
  fqx::MessageBridge& m_bridge;
  const fqx::MessageTargetId m_target;
};

TEST(WxMessageBridge, WorkerMessagesArriveInOrderWhileAModalDialogRuns) {
  hdx::WxMessageBridge bridge;
  ReceivingDialog dialog;
  Worker worker(bridge, dialog.TargetId());
  // The dialog waits for the worker only after its final posted message.
  dialog.onDone = [&] { worker.Wait(); };
  dialog.CallAfter([&] { ASSERT_TRUE(worker.Start()); });
  EXPECT_EQ(wxID_OK, dialog.ShowModal());

  ASSERT_EQ(41u, dialog.seen.size());
  for (uint32_t i = 1; i <= 40; ++i) {
    EXPECT_EQ(0x8100 + i, dialog.seen[i - 1].msg);
    EXPECT_EQ(i, dialog.seen[i - 1].wParam);
  }
  EXPECT_EQ(kDone, dialog.seen.back().msg);
  for (const Seen& s : dialog.seen) EXPECT_EQ(std::this_thread::get_id(), s.thread);
  // Each Send came back with its handler's answer.
  ASSERT_EQ(20u, worker.answers.size());
  for (size_t k = 0; k < worker.answers.size(); ++k) EXPECT_EQ(static_cast<MsgResult>(2 * (2 * k + 1)), worker.answers[k]);
}

// A worker's SendAll is one turn of the loop: a message that the first
// handler posts comes after all of them, as it would not after three Sends.
TEST(WxMessageBridge, SendAllRunsItsMessagesInOrderInOneTurn) {
  hdx::WxMessageBridge bridge;
  ReceivingDialog dialog;
  dialog.onMessage = [&](uint32_t msg) {
    if (msg == 0x8201) bridge.Post(dialog.TargetId(), 0x8300, 9);
  };
  std::thread worker;
  dialog.CallAfter([&] {
    worker = std::thread([&] {
      const fqx::MessageTargetId id = dialog.TargetId();
      bridge.SendAll({{id, 0x8201, 1, 0}, {id, 0x8202, 2, 0}, {id, 0x8203, 3, 0}});
      bridge.Post(id, kDone);
    });
  });
  EXPECT_EQ(wxID_OK, dialog.ShowModal());
  worker.join();
  std::vector<uint32_t> order;
  for (const Seen& s : dialog.seen) order.push_back(s.msg);
  EXPECT_EQ((std::vector<uint32_t>{0x8201, 0x8202, 0x8203, 0x8300, kDone}), order);
  // On the UI thread it runs them at once.
  dialog.seen.clear();
  dialog.onMessage = nullptr;
  bridge.SendAll({{dialog.TargetId(), 0x8204, 4, 0}, {dialog.TargetId(), 0x8205, 5, 0}});
  ASSERT_EQ(2u, dialog.seen.size());
  EXPECT_EQ(0x8205u, dialog.seen[1].msg);
}

TEST(WxMessageBridge, SendOnTheUiThreadRunsAtOnce) {
  hdx::WxMessageBridge bridge;
  ReceivingDialog dialog;
  EXPECT_EQ(14, bridge.Send(dialog.TargetId(), 0x8101, 7));
  ASSERT_EQ(1u, dialog.seen.size());
  bridge.Post(dialog.TargetId(), 0x8102, 1);
  EXPECT_EQ(1u, dialog.seen.size());  // a Post waits for the loop
  guitest::Pump(2);
  EXPECT_EQ(2u, dialog.seen.size());
}

TEST(WxMessageBridge, MessagesToAWindowThatIsGoneAreDropped) {
  hdx::WxMessageBridge bridge;
  fqx::MessageTargetId gone;
  {
    ReceivingDialog dialog;
    gone = dialog.TargetId();
    bridge.Post(gone, 0x8101, 1);  // queued while it lived
  }
  std::atomic<MsgResult> answer{-1};
  std::thread worker([&] { answer = bridge.Send(gone, 0x8102, 5); });
  // The worker's Send is answered once the loop finds no receiver.
  while (answer == -1) guitest::Pump(1);
  worker.join();
  EXPECT_EQ(0, answer);
  guitest::Pump(2);  // the Post queued before runs into nothing
}

TEST(WxMessageBridge, CloseAnswersWaitingSendsAndDropsTheRest) {
  auto bridge = std::make_unique<hdx::WxMessageBridge>();
  ReceivingDialog dialog;
  MsgResult answer = -1;
  std::thread worker([&] { answer = bridge->Send(dialog.TargetId(), 0x8101, 5); });
  bridge->Post(dialog.TargetId(), 0x8102, 1);
  bridge->Close();  // without pumping: the worker must not stay blocked
  worker.join();
  EXPECT_EQ(0, answer);
  bridge->Post(dialog.TargetId(), 0x8103, 1);
  EXPECT_EQ(0, bridge->Send(dialog.TargetId(), 0x8104, 1));
  bridge.reset();
  guitest::Pump(2);  // what was queued before the close finds the bridge closed
  EXPECT_TRUE(dialog.seen.empty());
}

}  // namespace
