// The mounts of /proc/self/mountinfo and which of them are drives. Here a
// drive is a mounted file system named by its mount point: block-backed
// file systems (btrfs subvolumes each a drive of their own), network
// shares, FUSE file systems that serve a device or a remote store, ZFS
// datasets, RAM disks (tmpfs, ramfs) and a container's overlay root. The
// kernel's pseudo file systems, read-only images (snaps), the desktop's
// FUSE helpers and bind mounts of a volume already listed are left out.
//
// Pure functions over the file's text; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fqx {

// One line of mountinfo. Texts are the kernel's bytes with its octal
// escapes ("\040" for a blank) undone.
struct FqxMountEntry {
  uint32_t mountId = 0;
  uint32_t parentId = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  std::string root;        // the folder of the file system mounted here
  std::string mountPoint;
  std::string options;
  std::string fsType;      // with its subtype: "fuse.sshfs"
  std::string source;      // "/dev/sdb1", "server:/export", ...
  std::string superOptions;
};

// Lines that do not parse are skipped.
std::vector<FqxMountEntry> ParseMountInfo(std::string_view text);

// Windows drive types, the numbers the catalog keeps.
inline constexpr uint32_t DRIVE_UNKNOWN = 0;
inline constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
inline constexpr uint32_t DRIVE_REMOVABLE = 2;
inline constexpr uint32_t DRIVE_FIXED = 3;
inline constexpr uint32_t DRIVE_REMOTE = 4;
inline constexpr uint32_t DRIVE_CDROM = 5;
inline constexpr uint32_t DRIVE_RAMDISK = 6;

// What /sys tells about the block device behind a mount.
struct FqxBlockDeviceFacts {
  bool known = false;      // false for network shares and unknown devices
  bool removable = false;  // /sys/block/<disk>/removable is 1
  bool usb = false;        // the device sits on USB
  bool optical = false;    // an sr device, or SCSI type 5
};

// Kernel network file systems (nfs, cifs, 9p, virtiofs, ...).
bool IsNetworkFileSystem(std::string_view fsType);
// Those and the FUSE file systems of remote stores (sshfs, rclone, ...).
bool IsNetworkMount(const FqxMountEntry& mount);
// tmpfs and ramfs: drives for finding where a path lies, but never offered
// for making a catalog.
bool IsRamDisk(const FqxMountEntry& mount);

bool IsDriveMount(const FqxMountEntry& mount);

// The "subvolid=" of a btrfs mount; 0 for other file systems.
uint64_t BtrfsSubvolumeId(const FqxMountEntry& mount);

// DRIVE_REMOTE for network shares; DRIVE_RAMDISK for RAM disks;
// DRIVE_CDROM for optical devices and iso9660/udf; DRIVE_REMOVABLE when
// removable or on USB; else DRIVE_FIXED.
uint32_t DriveTypeOf(const FqxMountEntry& mount, const FqxBlockDeviceFacts& facts);

// The drive mounts in mount-point order. Of several mounts of one volume
// (same device numbers, and for btrfs the same subvolume) the one showing
// the most of it (shortest root) stays, the first of equals.
std::vector<FqxMountEntry> DriveMounts(const std::vector<FqxMountEntry>& mounts);

// What the kernel tells of a folder, to find the mount holding it.
struct FqxFolderFacts {
  std::string path;        // absolute, symbolic links resolved
  uint32_t major = 0;      // st_dev
  uint32_t minor = 0;
  uint32_t mountId = 0;    // statx's mount id; 0 where the kernel gives none
  uint64_t subvolume = 0;  // the btrfs subvolume holding it; 0 elsewhere
  // btrfs: the subvolume's root folder where `path` passes through it on
  // the same mount (`path` or a folder above it); empty otherwise.
  std::string subvolumeRoot;
};

// Where a folder lies.
struct FqxFolderMount {
  bool found = false;    // false: no mount of the folder's device leads to it
  FqxMountEntry reached; // the mount the folder's path goes through
  bool isDrive = false;  // whether that mount's volume is a drive
  FqxMountEntry drive;   // isDrive: the volume as DriveMounts lists it
  std::string below;     // isDrive: the folder below drive's mount point, "" for itself
};

// The mount holding the folder is the one with its mount id; where the
// kernel gives none, the one with the longest mount point above it among
// those of its device (btrfs gives each subvolume device numbers of its
// own, so there among the btrfs mounts). Its volume is that of the mount,
// and for btrfs the subvolume holding the folder: its own mount where it
// has one, else a drive at its root folder as this mount shows it (the
// mount's entry with that mount point, root and subvolid). So every path
// to a folder (a second mount, a bind mount, a btrfs subvolume through the
// top) gives one volume and the same folder below its root, whatever other
// mounts of it come and go.
FqxFolderMount FindFolderMount(const std::vector<FqxMountEntry>& mounts, const FqxFolderFacts& folder);

}  // namespace fqx
