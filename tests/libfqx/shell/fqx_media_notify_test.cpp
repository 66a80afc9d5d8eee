/*
 * Media notifications sent through a HeadlessBridge, from a worker thread or the test's own
 * thread, should reach only receivers whose event mask includes that event, and none after
 * unregistering. Each MediaReceiver registers its mask when constructed, unregisters when
 * destroyed, and records the mount point of every notification it gets.
 */
#include "libfqx/shell/fqx_media_notify.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"

namespace fqx {
namespace {

// Keeps what each notification said while it was valid.
class MediaReceiver : public MessageTarget {
 public:
  explicit MediaReceiver(uint32_t events) { RegisterMediaNotify(TargetId(), events); }
  ~MediaReceiver() override { UnregisterMediaNotify(TargetId()); }
  MsgResult OnAppMessage(uint32_t msg, MsgWParam wParam, MsgLParam lParam) override {
    EXPECT_EQ(msg, MessageId(FrameMessage::WM_APP_SHELL_NOTIFY));
    // wParam points at a notification that lives only through the call, so the mount point is
    // copied into seen rather than the pointer kept.
    const auto* notification = reinterpret_cast<const MediaNotification*>(wParam);
    EXPECT_EQ(static_cast<MsgLParam>(notification->event), lParam);
    seen.push_back(notification->mountPoint);
    return 0;
  }
  std::vector<std::wstring> seen;
};

TEST(MediaNotify, ReachesOnlyReceiversOfThatEventWhileTheyAreRegistered) {
  HeadlessBridge bridge;
  // frame's mask lacks DRIVE_REMOVED, so of the worker's two deliveries it records only the
  // DRIVE_ADDED one.
  MediaReceiver frame(MEDIA_EVENT_MEDIA_INSERTED | MEDIA_EVENT_DRIVE_ADDED);
  MediaReceiver dialog(MEDIA_EVENT_MEDIA_INSERTED | MEDIA_EVENT_MEDIA_REMOVED | MEDIA_EVENT_DRIVE_REMOVED |
                       MEDIA_EVENT_DRIVE_ADDED);

  // From a worker, as the watcher sends them; the pointer lives through the Send.
  std::thread watcher([&] {
    DeliverMediaNotification(bridge, {MEDIA_EVENT_DRIVE_ADDED, L"/media/usb"});
    DeliverMediaNotification(bridge, {MEDIA_EVENT_DRIVE_REMOVED, L"/media/usb"});
  });
  // Pumps on this thread until dialog holds both notifications.
  ASSERT_TRUE(bridge.PumpUntil([&] { return dialog.seen.size() == 2; }));
  watcher.join();
  EXPECT_EQ(frame.seen, std::vector<std::wstring>{L"/media/usb"});

  UnregisterMediaNotify(dialog.TargetId());
  EXPECT_FALSE(IsMediaNotifyRegistered(dialog.TargetId()));
  EXPECT_TRUE(IsMediaNotifyRegistered(frame.TargetId()));
  // The test expects this delivery to have reached frame by the time the call returns, with no
  // pump in between.
  DeliverMediaNotification(bridge, {MEDIA_EVENT_MEDIA_INSERTED, L"/media/cdrom"});
  EXPECT_EQ(dialog.seen.size(), 2u);
  EXPECT_EQ(frame.seen.back(), L"/media/cdrom");
}

}  // namespace
}  // namespace fqx
