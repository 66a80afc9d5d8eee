/*
 * Watches this process's mount table and turns drive changes into media notifications. A change
 * source polls /proc/self/mountinfo for the kernel's change mark, together with an eventfd that
 * can wake it. The worker thread reads the drive list once before it starts. On each change it
 * reads the list again, compares it with the previous one by mount point, and delivers every drive
 * added or removed. Stopping requests cancel, wakes the source and waits for the thread to finish.
 */
#include "libfqx/shell/fqx_mount_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/shell/fqx_volume_system.h"
#include "libfqx/thread/fqx_mfc_thread.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace fqx {
namespace {

std::wstring ErrnoText(const char* what) {
  return platform::DecodeOsName(std::string(what) + ": " + std::strerror(errno));
}

class MountInfoChangeSource : public FqxMountChangeSource {
 public:
  MountInfoChangeSource(int mountInfo, int wake) : m_mountInfo(mountInfo), m_wake(wake) {}
  ~MountInfoChangeSource() override {
    ::close(m_mountInfo);
    ::close(m_wake);
  }

  // Returns true on a table change. Returns false when woken, when poll fails with anything but
  // EINTR, or when the mount descriptor is invalid. The wake is checked first, so a stop wins over
  // a pending change.
  bool WaitForChange() override {
    for (;;) {
      pollfd fds[2] = {{m_mountInfo, POLLPRI, 0}, {m_wake, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (fds[1].revents != 0) return false;
      // The kernel reports a changed table as POLLERR|POLLPRI, and the
      // poll itself takes the mark away, so nothing needs reading here.
      if (fds[0].revents & (POLLPRI | POLLERR)) return true;
      if (fds[0].revents & POLLNVAL) return false;
    }
  }

  // Nothing reads the eventfd, so once woken it stays readable and every later WaitForChange
  // returns false at once.
  void Wake() override {
    const uint64_t one = 1;
    // The counter only grows; a wake never blocks and is never lost.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
  }

 private:
  const int m_mountInfo;
  const int m_wake;
};

MediaEvent EventFor(const FqxMountedDrive& drive, bool added) {
  // Removable and optical drives report media inserted or removed, while all other drive types
  // report drive added or removed.
  const bool medium = drive.driveType == DRIVE_REMOVABLE || drive.driveType == DRIVE_CDROM;
  if (added) return medium ? MEDIA_EVENT_MEDIA_INSERTED : MEDIA_EVENT_DRIVE_ADDED;
  return medium ? MEDIA_EVENT_MEDIA_REMOVED : MEDIA_EVENT_DRIVE_REMOVED;
}

const FqxMountedDrive* FindByMountPoint(const std::vector<FqxMountedDrive>& drives, const std::string& mountPoint) {
  for (const FqxMountedDrive& drive : drives)
    if (drive.mountPoint == mountPoint) return &drive;
  return nullptr;
}

}  // namespace

std::unique_ptr<FqxMountChangeSource> OpenMountInfoChangeSource(std::wstring* error) {
  const int mountInfo = platform::AboveStandardDescriptors(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
  if (mountInfo < 0) {
    if (error) *error = ErrnoText("/proc/self/mountinfo");
    return nullptr;
  }
  const int wake = platform::AboveStandardDescriptors(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (wake < 0) {
    if (error) *error = ErrnoText("eventfd");
    ::close(mountInfo);
    return nullptr;
  }
  return std::make_unique<MountInfoChangeSource>(mountInfo, wake);
}

std::vector<FqxMountedDrive> ReadMountedDrives() {
  FqxVolumeSystem& system = GetVolumeSystem();
  std::vector<FqxMountedDrive> drives;
  for (const FqxMountEntry& mount : DriveMounts(ParseMountInfo(system.ReadMountInfo()))) {
    // Nothing is ever made of a RAM disk, and the system mounts them often.
    if (IsRamDisk(mount)) continue;
    FqxMountedDrive drive;
    drive.mountPoint = mount.mountPoint;
    drive.major = mount.major;
    drive.minor = mount.minor;
    drive.source = mount.source;
    drive.driveType = DriveTypeOf(mount, system.BlockDevice(mount));
    drives.push_back(std::move(drive));
  }
  return drives;
}

std::vector<MediaNotification> DiffMountedDrives(const std::vector<FqxMountedDrive>& before,
                                                 const std::vector<FqxMountedDrive>& after) {
  std::vector<MediaNotification> changes;
  for (const FqxMountedDrive& old : before) {
    const FqxMountedDrive* now = FindByMountPoint(after, old.mountPoint);
    // A drive counts as changed when its mount point is gone or holds a different volume. A swap
    // gives a removal here and an addition in the second loop, and every removal is listed before
    // any addition.
    if (!now || !now->SameVolume(old))
      changes.push_back({EventFor(old, false), platform::DecodeOsName(old.mountPoint)});
  }
  for (const FqxMountedDrive& now : after) {
    const FqxMountedDrive* old = FindByMountPoint(before, now.mountPoint);
    if (!old || !old->SameVolume(now))
      changes.push_back({EventFor(now, true), platform::DecodeOsName(now.mountPoint)});
  }
  return changes;
}

class FqxMountWatcher::Worker : public FqxMfcThread {
 public:
  Worker(MessageBridge& bridge, std::unique_ptr<FqxMountChangeSource> source)
      : m_bridge(bridge), m_source(std::move(source)) {}
  ~Worker() override { Halt(); }

  bool Begin() {
    // The first list is read before the thread starts, so mounts present at startup produce no
    // notifications.
    m_drives = ReadMountedDrives();
    return Start();
  }

  void Halt() {
    RequestCancel();
    // WaitForChange blocks with no timeout, so without this wake StopAndWait would wait until the
    // next mount change.
    m_source->Wake();
    StopAndWait();
  }

  uint32_t Run() override {
    while (!IsCancelRequested() && m_source->WaitForChange()) {
      // A stop that arrives together with a change is honoured before the table is read again.
      if (IsCancelRequested()) break;
      std::vector<FqxMountedDrive> now = ReadMountedDrives();
      for (const MediaNotification& change : DiffMountedDrives(m_drives, now)) {
        // Delivery stops partway through the list, but m_drives still takes the new list before
        // the loop exits.
        if (IsCancelRequested()) break;
        DeliverMediaNotification(m_bridge, change);
      }
      m_drives = std::move(now);
    }
    return 0;
  }

 private:
  MessageBridge& m_bridge;
  std::unique_ptr<FqxMountChangeSource> m_source;
  std::vector<FqxMountedDrive> m_drives;  // the worker's once it runs
};

FqxMountWatcher::FqxMountWatcher(MessageBridge& bridge, std::unique_ptr<FqxMountChangeSource> source)
    : m_worker(std::make_unique<Worker>(bridge, std::move(source))) {}

// Worker's destructor also halts, so Halt can run twice.
FqxMountWatcher::~FqxMountWatcher() { Stop(); }

bool FqxMountWatcher::Begin() { return m_worker->Begin(); }

void FqxMountWatcher::Stop() { m_worker->Halt(); }

}  // namespace fqx
