// Drives: the mounted volumes of the system, each named by its mount point
// where the Windows program had a drive letter (see fqx_mount_table.h for
// which mounts count). The answers come through GetVolumeSystem(), so tests
// run on fixtures.
//
// No state beyond the objects, no lock; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fqx {

struct FqxDriveInfo {
  // The mount point ("/", "/media/user/DISC"); the drive's name. For a
  // btrfs subvolume mounted nowhere on its own (FindFolderDrive), its root
  // folder as a mount shows it ("/mnt/top/projects").
  std::wstring m_root;
  // Volume information: left empty by the drive lists, filled by
  // UpdateVolumeInformation.
  std::wstring m_volumeLabel;
  uint32_t m_volumeSerialNumber = 0;
  std::wstring m_fileSystemName;
  // Whether label and serial are the volume's own, as root reads them; false
  // where this user cannot learn them (a FUSE volume, a device that may not
  // be opened and that nothing else describes), and they may be another
  // volume's too, and false for no label with serial 0, which network
  // shares and many other volumes read alike.
  bool m_volumeKnown = false;
  // The mounted file system's device numbers (major << 32 | minor), filled
  // with the rest of the volume information; 0 until then. Another medium
  // mounted on the same folder has other numbers, whatever it reads.
  uint64_t m_device = 0;
  uint64_t m_freeBytesAvailable = 0;
  uint64_t m_totalBytes = 0;
  uint64_t m_totalFreeBytes = 0;
  // 1 for DRIVE_REMOVABLE and DRIVE_CDROM.
  int32_t m_removable = 0;
  uint32_t m_driveType = 0;  // DRIVE_* of fqx_mount_table.h

  // Free space of the volume at m_root (statvfs). False, with the numbers
  // unchanged, when it cannot be had.
  bool UpdateFreeSpace();
  // Label, serial number, file-system name and device of the volume mounted
  // at m_root now (or whose btrfs subvolume has its root folder there),
  // through libblkid. Network shares have no label and serial 0, and are
  // not known. False, with the fields unchanged, when nothing is mounted
  // there or the volume cannot be probed.
  bool UpdateVolumeInformation();
};

// A walk over the drives from the last to the first.
class FqxLogicalDrives {
 public:
  // Reads the drives and places the cursor on the last; false when there
  // are none.
  bool Load();
  // False when the walk is done; otherwise fills `out` (cleared first) with
  // the root, type and removable flag of the drive at the cursor and steps
  // back to the one before it.
  bool Next(FqxDriveInfo& out);

 private:
  std::vector<FqxDriveInfo> m_drives;
  size_t m_cursor = 0;  // one past the next drive to return; 0 when done
};

// Where a folder lies.
struct FqxFolderDrive {
  enum Kind {
    kUnknown,    // the folder cannot be stat'ed, or no mount leads to it
    kNotADrive,  // on a mount that is neither a drive nor a RAM disk
    kDrive,
  };
  Kind kind = kUnknown;
  // kDrive: the drive as the drive lists give it (root, type, removable
  // flag), and the folder below its mount point ("/" between names, "" for
  // the mount point itself).
  FqxDriveInfo drive;
  std::wstring below;
  // kNotADrive, kDrive: the mount the folder's path goes through, and its
  // file system type ("proc").
  std::wstring mountPoint;
  std::wstring fileSystem;
  // kUnknown: why the mounts could not be read, as "/proc/self/mountinfo:
  // No such file or directory"; empty when they were.
  std::wstring mountsUnread;
};

// The drive holding the folder at `path`: the mount that holds it, by its
// mount id (or device) and btrfs subvolume, whichever path reaches it (see
// FindFolderMount).
FqxFolderDrive FindFolderDrive(const std::string& path);

// Appends one record per drive in mount-point order (root, type, removable
// flag; all else zero); returns the number of records in `drives`.
size_t GetDriveList(std::vector<FqxDriveInfo>& drives);

}  // namespace fqx
