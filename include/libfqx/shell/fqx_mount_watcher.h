// The program's one watcher of drives: a worker that waits for the kernel
// to mark /proc/self/mountinfo changed (poll for POLLPRI), reads the drives
// again through GetVolumeSystem() and delivers each difference with
// DeliverMediaNotification. A drive of removable or optical kind that
// appears or goes is a medium inserted or removed; any other drive is a
// drive added or removed. A drive whose mount point now holds another
// volume was removed and then added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libfqx/shell/fqx_media_notify.h"

namespace fqx {

class MessageBridge;

// What the watcher waits on.
class FqxMountChangeSource {
 public:
  virtual ~FqxMountChangeSource() = default;
  // Blocks until the mount table may have changed (true), or until Wake was
  // called or the wait failed (false). Called by the worker only.
  virtual bool WaitForChange() = 0;
  // Makes the pending or the next WaitForChange return false. Any thread.
  virtual void Wake() = 0;
};

// The kernel's: /proc/self/mountinfo polled for POLLPRI beside an eventfd
// that Wake writes. Null, with the reason in `error`, when either cannot
// be opened.
std::unique_ptr<FqxMountChangeSource> OpenMountInfoChangeSource(std::wstring* error);

// One drive as the watcher compares it.
struct FqxMountedDrive {
  std::string mountPoint;
  uint32_t major = 0;
  uint32_t minor = 0;
  std::string source;
  uint32_t driveType = 0;  // DRIVE_* of fqx_mount_table.h

  bool SameVolume(const FqxMountedDrive& other) const {
    return major == other.major && minor == other.minor && source == other.source;
  }
};

// The drives of the volume system in use but RAM disks, in mount-point
// order.
std::vector<FqxMountedDrive> ReadMountedDrives();

// What changed from `before` to `after` (both in mount-point order): the
// drives gone first, in order, then the drives come.
std::vector<MediaNotification> DiffMountedDrives(const std::vector<FqxMountedDrive>& before,
                                                 const std::vector<FqxMountedDrive>& after);

// Owned by the UI thread. Deliveries are Sends through `bridge`, which must
// outlive the watcher: stop the watcher while the bridge's UI thread still
// answers, or after the bridge was closed, so a delivery in progress never
// waits on the thread that stops it.
class FqxMountWatcher {
 public:
  FqxMountWatcher(MessageBridge& bridge, std::unique_ptr<FqxMountChangeSource> source);
  ~FqxMountWatcher();  // stops
  FqxMountWatcher(const FqxMountWatcher&) = delete;
  FqxMountWatcher& operator=(const FqxMountWatcher&) = delete;

  // Reads the drives as they are now and starts waiting for changes. False
  // when the worker could not be started.
  bool Begin();
  // Wakes the worker and joins it; deliveries already read are dropped.
  void Stop();

 private:
  class Worker;
  std::unique_ptr<Worker> m_worker;
};

}  // namespace fqx
