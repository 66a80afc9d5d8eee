/*
 * Checks the mount watcher in three ways. First, a table of cases checks DiffMountedDrives, which
 * turns two snapshots of mounted drives into media notifications. Next, an end-to-end run uses a
 * scripted change source, so the test decides when the watcher rereads a fake mount table, and a
 * headless bridge pumps the resulting messages to registered receivers. Last, the kernel-backed
 * change source must return false after Wake and true when a tmpfs is mounted in a child's private
 * mount namespace. ScriptedChangeSource counts its waits so the test can block until the watcher
 * thread is parked before it edits the table.
 */
#include "libfqx/shell/fqx_mount_watcher.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_volume_system.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "support/deadline.h"

namespace fqx {
namespace {

// Fills a drive with the mount point, 8, the given minor number, a device name of "/dev/sd" plus
// that minor, and the type. For example, Drive("/mnt/b", 33, DRIVE_FIXED) carries the device name
// "/dev/sd33".
FqxMountedDrive Drive(const char* mountPoint, uint32_t minor, uint32_t type) {
  return {mountPoint, 8, minor, "/dev/sd" + std::to_string(minor), type};
}

struct DiffCase {
  const char* name;
  std::vector<FqxMountedDrive> before, after;
  std::vector<std::pair<MediaEvent, std::wstring>> expected;
};

// Removable and CD-ROM drives report MEDIA_INSERTED and MEDIA_REMOVED, while fixed and remote
// drives report DRIVE_ADDED and DRIVE_REMOVED. A new minor number on the same mount point counts
// as a removal followed by an insertion, and in the expected order every removal comes before any
// addition.
TEST(FqxMountWatcher, DiffNamesMediaOfRemovableAndOpticalDrivesAndDrivesOfTheRest) {
  const DiffCase cases[] = {
      {"nothing changed", {Drive("/", 1, DRIVE_FIXED)}, {Drive("/", 1, DRIVE_FIXED)}, {}},
      {"stick mounted",
       {Drive("/", 1, DRIVE_FIXED)},
       {Drive("/", 1, DRIVE_FIXED), Drive("/media/u/STICK", 17, DRIVE_REMOVABLE)},
       {{MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/STICK"}}},
      {"disc mounted", {}, {Drive("/media/u/DISC", 0, DRIVE_CDROM)}, {{MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/DISC"}}},
      {"disk mounted", {}, {Drive("/mnt/b", 33, DRIVE_FIXED)}, {{MEDIA_EVENT_DRIVE_ADDED, L"/mnt/b"}}},
      {"share mounted", {}, {Drive("/mnt/nfs", 45, DRIVE_REMOTE)}, {{MEDIA_EVENT_DRIVE_ADDED, L"/mnt/nfs"}}},
      {"disc ejected", {Drive("/media/u/DISC", 0, DRIVE_CDROM)}, {}, {{MEDIA_EVENT_MEDIA_REMOVED, L"/media/u/DISC"}}},
      {"disk unmounted", {Drive("/mnt/b", 33, DRIVE_FIXED)}, {}, {{MEDIA_EVENT_DRIVE_REMOVED, L"/mnt/b"}}},
      {"another stick on the same folder",
       {Drive("/media/u/STICK", 17, DRIVE_REMOVABLE)},
       {Drive("/media/u/STICK", 18, DRIVE_REMOVABLE)},
       {{MEDIA_EVENT_MEDIA_REMOVED, L"/media/u/STICK"}, {MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/STICK"}}},
      {"gone before come",
       {Drive("/a", 1, DRIVE_FIXED)},
       {Drive("/b", 2, DRIVE_REMOVABLE)},
       {{MEDIA_EVENT_DRIVE_REMOVED, L"/a"}, {MEDIA_EVENT_MEDIA_INSERTED, L"/b"}}},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<MediaEvent, std::wstring>> got;
    // Only the event and the wide mount point are compared, so other fields of the notification
    // can change without affecting these cases.
    for (const MediaNotification& n : DiffMountedDrives(c.before, c.after)) got.emplace_back(n.event, n.mountPoint);
    EXPECT_EQ(c.expected, got);
  }
}

// Changes happen when the test says so; Wake ends the wait.
class ScriptedChangeSource : public FqxMountChangeSource {
 public:
  // Each call bumps m_waits and notifies before sleeping, which is how AwaitWaiting learns that
  // the watcher is parked. Once Wake has set m_woken, every call returns false, even with changes
  // pending. Otherwise each true return consumes exactly one Change.
  bool WaitForChange() override {
    std::unique_lock<std::mutex> hold(m_lock);
    ++m_waits;
    // AwaitWaiting sleeps on the same condition variable, so without this notify it would not see
    // the new wait count.
    m_changed.notify_all();
    m_changed.wait(hold, [&] { return m_pending > 0 || m_woken; });
    if (m_woken) return false;
    --m_pending;
    return true;
  }
  void Wake() override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_woken = true;
    m_changed.notify_all();
  }
  void Change() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_pending;
    m_changed.notify_all();
  }
  // Blocks, with no time limit, until WaitForChange has been entered at least `waits` times in
  // total. For example, AwaitWaiting(2) returns once the watcher has finished handling the first
  // change and is waiting again.
  void AwaitWaiting(int waits) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [&] { return m_waits >= waits; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_pending = 0;
  int m_waits = 0;
  bool m_woken = false;
};

// Registers its target id for the given event mask on construction and unregisters on destruction.
// Each message carries a pointer to the MediaNotification in wParam and the event in lParam, and
// the pair is recorded in `seen`.
class MediaReceiver : public MessageTarget {
 public:
  explicit MediaReceiver(uint32_t events) { RegisterMediaNotify(TargetId(), events); }
  ~MediaReceiver() override { UnregisterMediaNotify(TargetId()); }
  MsgResult OnAppMessage(uint32_t, MsgWParam wParam, MsgLParam lParam) override {
    const auto* n = reinterpret_cast<const MediaNotification*>(wParam);
    seen.emplace_back(static_cast<MediaEvent>(lParam), n->mountPoint);
    return 0;
  }
  std::vector<std::pair<MediaEvent, std::wstring>> seen;
};

// These are mountinfo lines: mount id, parent id, major:minor, root, mount point, options, the "-"
// separator, filesystem type and source. The stick is device 8:17 and the backup disk 8:33.
constexpr char kRoot[] = "23 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
constexpr char kStick[] = "28 23 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n";
constexpr char kDisk[] = "29 23 8:33 / /mnt/backup rw - ext4 /dev/sdc1 rw\n";
// The system mounts RAM disks at every login; nothing is made of them.
constexpr char kRam[] = "30 23 0:40 / /run/user/1000 rw - tmpfs tmpfs rw\n";

TEST(FqxMountWatcher, DeliversEachChangeOfTheMountTableToTheReceiversOfItsEvent) {
  shelltest::FakeVolumeSystem system;
  system.mountInfo = kRoot;
  system.facts["/media/u/STICK"] = {true, true, true, false};
  HeadlessBridge bridge;
  // frame subscribes only to insertions and additions, so it must miss the stick's later removal,
  // while all subscribes to all four events.
  MediaReceiver frame(MEDIA_EVENT_MEDIA_INSERTED | MEDIA_EVENT_DRIVE_ADDED);
  MediaReceiver all(MEDIA_EVENT_MEDIA_INSERTED | MEDIA_EVENT_MEDIA_REMOVED | MEDIA_EVENT_DRIVE_ADDED |
                    MEDIA_EVENT_DRIVE_REMOVED);
  auto source = std::make_unique<ScriptedChangeSource>();
  ScriptedChangeSource* changes = source.get();
  FqxMountWatcher watcher(bridge, std::move(source));
  ASSERT_TRUE(watcher.Begin());

  // The table at the start is the baseline: the root drive is no news.
  changes->AwaitWaiting(1);
  // The table gains the stick, the disk and a tmpfs, yet only two events are awaited, because the
  // RAM disk must produce none.
  system.mountInfo = std::string(kRoot) + kStick + kDisk + kRam;
  changes->Change();
  ASSERT_TRUE(bridge.PumpUntil([&] { return all.seen.size() == 2; }));
  // Waiting for the second WaitForChange makes sure the watcher has taken the new table as its
  // baseline. Without it, the next edit could be read together with the first change and the stick
  // would never appear removed.
  changes->AwaitWaiting(2);
  system.mountInfo = std::string(kRoot) + kDisk;
  changes->Change();
  ASSERT_TRUE(bridge.PumpUntil([&] { return all.seen.size() == 3; }));
  // Stopping before the checks means the receivers' vectors are not being appended to while they
  // are compared.
  watcher.Stop();

  using Seen = std::vector<std::pair<MediaEvent, std::wstring>>;
  EXPECT_EQ((Seen{{MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/STICK"}, {MEDIA_EVENT_DRIVE_ADDED, L"/mnt/backup"}}),
            frame.seen);
  EXPECT_EQ((Seen{{MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/STICK"},
                  {MEDIA_EVENT_DRIVE_ADDED, L"/mnt/backup"},
                  {MEDIA_EVENT_MEDIA_REMOVED, L"/media/u/STICK"}}),
            all.seen);
}

// Covers destroying a watcher that never began and stopping one parked in WaitForChange. The
// second Stop must also return cleanly.
TEST(FqxMountWatcher, StopsWhileWaitingAndWhenNeverBegun) {
  shelltest::FakeVolumeSystem system;
  HeadlessBridge bridge;
  {
    // The inner scope destroys the watcher at once, without Begin ever having been called.
    FqxMountWatcher idle(bridge, std::make_unique<ScriptedChangeSource>());
  }
  auto source = std::make_unique<ScriptedChangeSource>();
  ScriptedChangeSource* changes = source.get();
  FqxMountWatcher watcher(bridge, std::move(source));
  ASSERT_TRUE(watcher.Begin());
  changes->AwaitWaiting(1);
  watcher.Stop();
  watcher.Stop();
}

TEST(FqxMountWatcher, KernelSourceWakesOnWakeAndOnAMount) {
  std::wstring error;
  std::unique_ptr<FqxMountChangeSource> source = OpenMountInfoChangeSource(&error);
  ASSERT_NE(nullptr, source) << std::string(error.begin(), error.end());
  // Calling Wake before any wait must still make the next WaitForChange return false rather than
  // block.
  source->Wake();
  EXPECT_FALSE(source->WaitForChange());

  // A mount made in a private mount namespace of a child, so the machine's
  // table is never touched; skipped where namespaces are not allowed.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit code 77 tells the parent to skip the test. Making "/" recursively private stops the
    // child's tmpfs mount from propagating into the parent's namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    // The source is opened inside the new namespace, so the tmpfs mount is a change to the very
    // table it watches.
    std::unique_ptr<FqxMountChangeSource> inChild = OpenMountInfoChangeSource(nullptr);
    if (!inChild) _exit(2);
    char folder[] = "/tmp/fqx-mount-watch-XXXXXX";
    if (!mkdtemp(folder)) _exit(3);
    // The mount runs on another thread while the main thread of the child sits in WaitForChange.
    // If mount itself is refused, the child exits with 77 so the case is skipped rather than
    // failed.
    std::thread mounter([&] {
      if (mount("none", folder, "tmpfs", 0, nullptr) != 0) _exit(77);
    });
    const bool changed = inChild->WaitForChange();
    mounter.join();
    umount(folder);
    rmdir(folder);
    // Exit code 0 means a change was seen and 1 means none was; codes 2 and 3 mark setup failures
    // and 77 marks a skip.
    _exit(changed ? 0 : 1);
  }
  // The status is only read as a normal exit, and exit code 77 is turned into GTEST_SKIP.
  const int status = hdxtest::AwaitChild(child, "the case's forked child").status;
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(0, WEXITSTATUS(status));
}

}  // namespace
}  // namespace fqx
