/*
 * Builds drive records from the parsed mount table through the installed volume system: it lists
 * drives, fills in free space and volume details for one root, and finds the drive that holds a
 * folder. Listing fills only root, type and removability, and UpdateFreeSpace and
 * UpdateVolumeInformation add the rest on demand. FqxLogicalDrives loads the list once and hands
 * it out from last to first, each copy reduced to those three fields.
 */
#include "libfqx/shell/fqx_drive_info.h"

#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/shell/fqx_volume_serial.h"
#include "libfqx/shell/fqx_volume_system.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"

namespace fqx {
namespace {

void AppendDrives(std::vector<FqxDriveInfo>& drives) {
  FqxVolumeSystem& system = GetVolumeSystem();
  for (const FqxMountEntry& mount : DriveMounts(ParseMountInfo(system.ReadMountInfo()))) {
    FqxDriveInfo drive;
    drive.m_root = platform::DecodeOsName(mount.mountPoint);
    drive.m_driveType = DriveTypeOf(mount, system.BlockDevice(mount));
    // CD and DVD drives count as removable along with removable disks.
    drive.m_removable = drive.m_driveType == DRIVE_REMOVABLE || drive.m_driveType == DRIVE_CDROM;
    drives.push_back(std::move(drive));
  }
}

// Labels are bytes; FAT labels written on Japanese systems are CP932.
std::wstring DecodeLabel(const std::string& bytes) {
  if (platform::IsValidUtf8(bytes)) return platform::Utf8ToWideLossy(bytes);
  return platform::Cp932ToWide(bytes);
}

}  // namespace

bool FqxDriveInfo::UpdateFreeSpace() {
  uint64_t callerFree = 0, total = 0, totalFree = 0;
  if (!GetVolumeSystem().FreeSpace(platform::EncodeOsName(m_root), &callerFree, &total, &totalFree)) return false;
  m_freeBytesAvailable = callerFree;
  m_totalBytes = total;
  m_totalFreeBytes = totalFree;
  return true;
}

bool FqxDriveInfo::UpdateVolumeInformation() {
  FqxVolumeSystem& system = GetVolumeSystem();
  const std::string root = platform::EncodeOsName(m_root);
  const std::vector<FqxMountEntry> mounts = ParseMountInfo(system.ReadMountInfo());
  // The last mount on a folder is the one seen there.
  const FqxMountEntry* mount = nullptr;
  for (const FqxMountEntry& m : mounts)
    if (m.mountPoint == root) mount = &m;
  // Else the root folder of a btrfs subvolume mounted nowhere on its own.
  FqxMountEntry subvolume;
  if (!mount) {
    FqxFolderFacts facts;
    if (!system.FolderFacts(root, &facts)) return false;
    const FqxFolderMount where = FindFolderMount(mounts, facts);
    // Only a folder that is itself the root of the drive found is accepted; a folder below it
    // fails.
    if (!where.isDrive || where.drive.mountPoint != root) return false;
    subvolume = where.drive;
    mount = &subvolume;
  }
  // Whatever can be read is a volume, whether or not its device can.
  uint64_t callerFree = 0, total = 0, totalFree = 0;
  // A root whose free space cannot be read is not reported, and no field has been changed yet.
  if (!system.FreeSpace(root, &callerFree, &total, &totalFree)) return false;
  // The major number goes in the high 32 bits and the minor in the low: device 8:1 gives
  // 0x0000000800000001.
  m_device = static_cast<uint64_t>(mount->major) << 32 | mount->minor;

  // Network mounts are not probed: they get no label, serial 0, the kernel's type name, and are
  // never known.
  if (IsNetworkMount(*mount)) {
    m_volumeLabel.clear();
    m_volumeSerialNumber = 0;
    m_fileSystemName = platform::DecodeOsName(mount->fsType);
    m_volumeKnown = false;
    return true;
  }
  FqxVolumeProbe probe;
  const bool probed = system.ProbeVolume(*mount, &probe);
  FqxKernelVolumeFacts kernel;
  const bool stated = system.KernelVolume(*mount, &kernel);
  const FqxVolumeIdentity identity =
      VolumeIdentity(*mount, probed ? &probe : nullptr, stated ? &kernel : nullptr);
  uint32_t serial = identity.serial;
  bool known = identity.known;
  // For optical media, a non-zero serial read from the descriptor replaces the probed one.
  if (identity.type == "iso9660" || identity.type == "udf") {
    uint8_t descriptor[kIsoDescriptorSize];
    if (system.ReadDevice(*mount, kIsoDescriptorOffset, descriptor, sizeof descriptor)) {
      if (const uint32_t optical = OpticalVolumeSerial(descriptor, identity.type == "udf")) serial = optical;
    } else {
      // Root's serial is the descriptor's.
      known = false;
    }
  }
  m_volumeLabel = DecodeLabel(identity.label);
  m_volumeSerialNumber = serial;
  m_fileSystemName = WindowsFileSystemName(identity.type, identity.version);
  // No label and serial 0 is what every share and every user's FUSE volume
  // reads: it names no volume, whoever reads it.
  m_volumeKnown = known && !(m_volumeLabel.empty() && serial == 0);
  return true;
}

bool FqxLogicalDrives::Load() {
  m_drives.clear();
  AppendDrives(m_drives);
  // The cursor starts past the last entry, so Next returns drives from last to first.
  m_cursor = m_drives.size();
  return !m_drives.empty();
}

bool FqxLogicalDrives::Next(FqxDriveInfo& out) {
  if (m_cursor == 0) return false;
  const FqxDriveInfo& drive = m_drives[--m_cursor];
  // Resetting first keeps fields from an earlier drive in out from carrying over.
  out = FqxDriveInfo();
  out.m_root = drive.m_root;
  out.m_driveType = drive.m_driveType;
  out.m_removable = drive.m_removable;
  return true;
}

FqxFolderDrive FindFolderDrive(const std::string& path) {
  FqxFolderDrive out;
  FqxVolumeSystem& system = GetVolumeSystem();
  FqxFolderFacts facts;
  if (!system.FolderFacts(path, &facts)) return out;
  int error = 0;
  const std::string mountInfo = system.ReadMountInfo(&error);
  if (mountInfo.empty()) {
    // An empty read carries the errno it reported, turned into a message.
    out.mountsUnread = L"/proc/self/mountinfo: " + FormatSystemMessage(static_cast<unsigned>(error));
    return out;
  }
  const FqxFolderMount where = FindFolderMount(ParseMountInfo(mountInfo), facts);
  if (!where.found) return out;
  out.mountPoint = platform::DecodeOsName(where.reached.mountPoint);
  out.fileSystem = platform::DecodeOsName(where.reached.fsType);
  // A folder on a mount that is not a drive still reports the mount point and file system it
  // reached.
  if (!where.isDrive) {
    out.kind = FqxFolderDrive::kNotADrive;
    return out;
  }
  out.kind = FqxFolderDrive::kDrive;
  out.drive.m_root = platform::DecodeOsName(where.drive.mountPoint);
  out.drive.m_driveType = DriveTypeOf(where.drive, system.BlockDevice(where.drive));
  out.drive.m_removable = out.drive.m_driveType == DRIVE_REMOVABLE || out.drive.m_driveType == DRIVE_CDROM;
  out.below = platform::DecodeOsName(where.below);
  return out;
}

size_t GetDriveList(std::vector<FqxDriveInfo>& drives) {
  // Appends to what the caller passed in, so the count includes entries already there.
  AppendDrives(drives);
  return drives.size();
}

}  // namespace fqx
