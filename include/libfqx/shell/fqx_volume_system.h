// The operating system's side of drives and volumes, behind one interface so
// tests give fixed answers: the mount table, /sys, free space, libblkid and
// raw reads of a volume's device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "libfqx/shell/fqx_mount_table.h"

namespace fqx {

// What libblkid says about a volume, its tags as bytes.
struct FqxVolumeProbe {
  std::string type;     // TYPE: "vfat", "ntfs", "iso9660", ...
  std::string version;  // VERSION: "FAT32", ...
  std::string label;    // LABEL
  std::string uuid;     // UUID
};

// What the kernel tells any user about a mounted file system without its
// device being opened: udev's /dev/disk links, the file system's own
// ioctls, /sys, and statfs.
struct FqxKernelVolumeFacts {
  bool hasLabel = false;
  std::string label;
  std::string uuid;   // as libblkid writes it; empty when unknown
  uint64_t fsid = 0;  // statfs' f_fsid, its first word low
};

class FqxVolumeSystem {
 public:
  virtual ~FqxVolumeSystem() = default;

  // The text of /proc/self/mountinfo; empty when it cannot be read, and
  // then `error`, when given, gets the errno.
  virtual std::string ReadMountInfo(int* error = nullptr) = 0;
  virtual FqxBlockDeviceFacts BlockDevice(const FqxMountEntry& mount) = 0;
  // statvfs of the mount point: bytes free to the caller, total bytes and
  // free bytes. False when it fails.
  virtual bool FreeSpace(const std::string& mountPoint, uint64_t* callerFree, uint64_t* total,
                         uint64_t* totalFree) = 0;
  // The volume's tags. False when nothing could be learnt.
  virtual bool ProbeVolume(const FqxMountEntry& mount, FqxVolumeProbe* out) = 0;
  // False when statfs of the mount point fails.
  virtual bool KernelVolume(const FqxMountEntry& mount, FqxKernelVolumeFacts* out) = 0;
  // Reads `size` bytes at `offset` of the volume's device. False when the
  // device cannot be read (no permission is the common case).
  virtual bool ReadDevice(const FqxMountEntry& mount, uint64_t offset, void* buffer, size_t size) = 0;
  // The folder's resolved path, device, mount id and btrfs subvolume.
  // False when the path cannot be resolved or stat'ed.
  virtual bool FolderFacts(const std::string& path, FqxFolderFacts* out) = 0;
};

// The one in use; the Linux one unless a test installed another. Any thread.
FqxVolumeSystem& GetVolumeSystem();
// Installs `system` (null: back to the Linux one); returns the previous
// one. The caller keeps ownership. Only while no drive function runs.
FqxVolumeSystem* SetVolumeSystem(FqxVolumeSystem* system);

// The real one: /proc, /sys, statvfs, libblkid (low-level probe when the
// device may be read, else the udev database, which holds the same tags,
// is written anew when the medium changes and is readable without
// privileges; never blkid's cache, which may describe the medium that was
// in the device before), and for the kernel's facts the /dev/disk links,
// FS_IOC_GETFSLABEL, the UUID ioctls of the generic layer, ext4 and FAT,
// /sys/fs/btrfs (a copy's own UUID where the kernel gave it a temporary
// one) and statfs; for a
// folder statx (its mount id) and btrfs' subvolume lookup, which any user
// may make.
FqxVolumeSystem& LinuxVolumeSystem();

}  // namespace fqx
