#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/btrfs_tree.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "libfqx/shell/fqx_volume_system.h"
#include "platform/posix_file.h"

namespace fqx {
namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FirstLine(const std::string& path) {
  std::string text = ReadSmallFile(path);
  const size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text;
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out(real);
  free(real);
  return out;
}

bool IsDevicePath(const std::string& source) { return source.compare(0, 5, "/dev/") == 0; }

// The device numbers of the volume: those of its device node when the
// source names one (btrfs reports its own numbers in the mount table).
void DeviceNumbers(const FqxMountEntry& mount, uint32_t* major, uint32_t* minor) {
  struct stat st;
  if (IsDevicePath(mount.source) && stat(mount.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
    *major = ::major(st.st_rdev);
    *minor = ::minor(st.st_rdev);
    return;
  }
  *major = mount.major;
  *minor = mount.minor;
}

// "\x20" and the like, as udev writes them in its *_ENC values.
std::string UnescapeUdev(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      char* end = nullptr;
      const std::string hex = text.substr(i + 2, 2);
      const long value = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool ProbeWithBlkid(const std::string& device, FqxVolumeProbe* out) {
  blkid_probe probe = blkid_new_probe_from_filename(device.c_str());
  if (!probe) return false;
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(
      probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
  bool found = false;
  if (blkid_do_safeprobe(probe) == 0) {
    auto value = [probe](const char* name) {
      const char* data = nullptr;
      size_t length = 0;
      if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || !data) return std::string();
      // Lengths count the final NUL.
      std::string text(data, length);
      while (!text.empty() && text.back() == '\0') text.pop_back();
      return text;
    };
    out->type = value("TYPE");
    out->version = value("VERSION");
    out->label = value("LABEL");
    out->uuid = value("UUID");
    found = !out->type.empty();
  }
  blkid_free_probe(probe);
  return found;
}

bool ProbeWithUdev(uint32_t major, uint32_t minor, FqxVolumeProbe* out) {
  std::ifstream in("/run/udev/data/b" + std::to_string(major) + ":" + std::to_string(minor));
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    auto take = [&line](const char* key, std::string* value) {
      const std::string prefix = std::string("E:") + key + "=";
      if (line.compare(0, prefix.size(), prefix) != 0) return false;
      *value = line.substr(prefix.size());
      return true;
    };
    std::string value;
    if (take("ID_FS_TYPE", &value)) out->type = value;
    else if (take("ID_FS_VERSION", &value)) out->version = value;
    else if (take("ID_FS_LABEL_ENC", &value)) out->label = UnescapeUdev(value);
    else if (take("ID_FS_UUID", &value)) out->uuid = value;
  }
  return !out->type.empty();
}

// The UUID ioctls newer than the build's kernel headers.
struct GenericFsUuid {
  uint8_t length;
  uint8_t uuid[16];
};
constexpr unsigned long kGenericGetUuid = _IOR(0x15, 0, GenericFsUuid);
struct Ext4FsUuidHead {
  uint32_t length;
  uint32_t flags;
};
constexpr unsigned long kExt4GetUuid = _IOR('f', 44, Ext4FsUuidHead);

// 16 bytes as libblkid writes a UUID; empty when all are zero (no UUID).
std::string UuidText(const uint8_t* bytes) {
  bool any = false;
  for (int i = 0; i < 16; ++i) any = any || bytes[i] != 0;
  if (!any) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

// The name of the link in `folder` that leads to the block device, udev's
// escapes undone; false when none does.
bool DiskLinkName(const std::string& folder, dev_t device, std::string* name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    struct stat st;
    if (stat((folder + "/" + entry->d_name).c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device) {
      *name = UnescapeUdev(entry->d_name);
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// btrfs lists each file system in /sys/fs/btrfs/<UUID> with its devices.
// A copy mounted beside its original is listed under a temporary UUID of
// the kernel's; its own is then the metadata UUID, as the device holds it.
bool BtrfsFromSys(const std::string& source, std::string* uuid, std::string* label) {
  const std::string device = RealPath(source);
  if (device.empty()) return false;
  const std::string name = device.substr(device.find_last_of('/') + 1);
  DIR* dir = opendir("/sys/fs/btrfs");
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string fs = std::string("/sys/fs/btrfs/") + entry->d_name;
    struct stat st;
    if (entry->d_name[0] == '.' || lstat((fs + "/devices/" + name).c_str(), &st) != 0) continue;
    *uuid = FirstLine(fs + "/temp_fsid") == "1" ? FirstLine(fs + "/metadata_uuid") : entry->d_name;
    *label = FirstLine(fs + "/label");
    found = true;
    break;
  }
  closedir(dir);
  return found;
}

void FromIoctls(int fd, const FqxMountEntry& mount, FqxKernelVolumeFacts* out) {
  if (!out->hasLabel) {
    char label[FSLABEL_MAX] = {};
    if (ioctl(fd, FS_IOC_GETFSLABEL, label) == 0) {
      out->label.assign(label, strnlen(label, sizeof label));
      out->hasLabel = true;
    }
  }
  if (!out->uuid.empty()) return;
  // The numbers of these ioctls belong to other drivers elsewhere.
  const std::string& type = mount.fsType;
  if (type == "ext4" || type == "ext3" || type == "ext2") {
    struct {
      Ext4FsUuidHead head;
      uint8_t uuid[16];
    } ext4 = {{16, 0}, {}};
    if (ioctl(fd, kExt4GetUuid, &ext4) == 0 && ext4.head.length == 16) out->uuid = UuidText(ext4.uuid);
  } else if (type == "vfat" || type == "msdos") {
    uint32_t id = 0;
    if (ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &id) == 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%04X-%04X", id >> 16, id & 0xFFFF);
      out->uuid = text;
    }
  }
  // btrfs answers with a copy's temporary UUID.
  if (out->uuid.empty() && type != "btrfs") {
    GenericFsUuid generic = {};
    if (ioctl(fd, kGenericGetUuid, &generic) == 0 && generic.length == 16) out->uuid = UuidText(generic.uuid);
  }
}

// The subvolume (tree) holding the folder: the lookup of the first inode
// of a subvolume needs no privileges. 0 when it cannot be had.
uint64_t BtrfsSubvolumeOf(const std::string& path) {
  platform::PosixFile folder;
  if (!folder.OpenNative(path, O_RDONLY | O_DIRECTORY)) return 0;
  btrfs_ioctl_ino_lookup_args args = {};
  args.treeid = 0;
  args.objectid = BTRFS_FIRST_FREE_OBJECTID;
  return ioctl(folder.fd(), BTRFS_IOC_INO_LOOKUP, &args) == 0 ? args.treeid : 0;
}

// The root folder of the btrfs subvolume holding the folder at the
// resolved `path` (whose statx is `folder`): the nearest folder at or above
// it with the subvolume's device numbers and the first inode number of a
// subvolume, on the same mount. Empty when the mount does not show it.
std::string BtrfsSubvolumeRoot(const std::string& path, const struct statx& folder) {
  std::string at = path;
  for (;;) {
    struct statx st;
    if (statx(AT_FDCWD, at.c_str(), AT_NO_AUTOMOUNT, STATX_INO | STATX_MNT_ID, &st) != 0) return {};
    if (st.stx_dev_major != folder.stx_dev_major || st.stx_dev_minor != folder.stx_dev_minor) return {};
    if ((st.stx_mask & STATX_MNT_ID) && (folder.stx_mask & STATX_MNT_ID) && st.stx_mnt_id != folder.stx_mnt_id)
      return {};
    if (st.stx_ino == BTRFS_FIRST_FREE_OBJECTID) return at;
    if (at == "/") return {};
    const size_t slash = at.find_last_of('/');
    at.resize(slash == 0 ? 1 : slash);
  }
}

class LinuxSystem final : public FqxVolumeSystem {
 public:
  std::string ReadMountInfo(int* error) override {
    std::string text = ReadSmallFile("/proc/self/mountinfo");
    // Never empty where it can be read: there is always "/".
    if (text.empty() && error) *error = ::access("/proc/self/mountinfo", R_OK) == 0 ? EIO : errno;
    return text;
  }

  FqxBlockDeviceFacts BlockDevice(const FqxMountEntry& mount) override {
    FqxBlockDeviceFacts facts;
    if (IsNetworkFileSystem(mount.fsType)) return facts;
    uint32_t major = 0, minor = 0;
    DeviceNumbers(mount, &major, &minor);
    const std::string node =
        RealPath("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    if (node.empty()) return facts;
    facts.known = true;
    // A partition's disk is the folder above it.
    std::string disk = node;
    struct stat st;
    if (stat((node + "/partition").c_str(), &st) == 0) disk = node.substr(0, node.find_last_of('/'));
    facts.removable = FirstLine(disk + "/removable") == "1";
    facts.usb = disk.find("/usb") != std::string::npos;
    const std::string name = disk.substr(disk.find_last_of('/') + 1);
    facts.optical = name.compare(0, 2, "sr") == 0 || FirstLine(disk + "/device/type") == "5";
    return facts;
  }

  bool FreeSpace(const std::string& mountPoint, uint64_t* callerFree, uint64_t* total,
                 uint64_t* totalFree) override {
    struct statvfs st;
    if (statvfs(mountPoint.c_str(), &st) != 0) return false;
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    *callerFree = uint64_t{st.f_bavail} * unit;
    *total = uint64_t{st.f_blocks} * unit;
    *totalFree = uint64_t{st.f_bfree} * unit;
    return true;
  }

  // Never blkid's cache: what it holds of a device node may be the medium
  // that was there before, and a user, who cannot open the device, gets it
  // unchecked. udev writes its database anew whenever the device changes.
  bool ProbeVolume(const FqxMountEntry& mount, FqxVolumeProbe* out) override {
    if (IsDevicePath(mount.source)) {
      if (ProbeWithBlkid(mount.source, out)) return true;
      *out = FqxVolumeProbe();
    }
    uint32_t major = 0, minor = 0;
    DeviceNumbers(mount, &major, &minor);
    return ProbeWithUdev(major, minor, out);
  }

  bool KernelVolume(const FqxMountEntry& mount, FqxKernelVolumeFacts* out) override {
    struct statfs fs;
    if (statfs(mount.mountPoint.c_str(), &fs) != 0) return false;
    uint32_t words[2];
    static_assert(sizeof words == sizeof fs.f_fsid);
    std::memcpy(words, &fs.f_fsid, sizeof words);
    out->fsid = uint64_t{words[1]} << 32 | words[0];
    uint32_t major = 0, minor = 0;
    DeviceNumbers(mount, &major, &minor);
    if (major != 0) {
      const dev_t device = makedev(major, minor);
      out->hasLabel = DiskLinkName("/dev/disk/by-label", device, &out->label);
      DiskLinkName("/dev/disk/by-uuid", device, &out->uuid);
    }
    if (mount.fsType == "btrfs" && (!out->hasLabel || out->uuid.empty())) {
      std::string uuid, label;
      if (BtrfsFromSys(mount.source, &uuid, &label)) {
        if (out->uuid.empty()) out->uuid = uuid;
        if (!out->hasLabel) out->label = label;
        out->hasLabel = true;
      }
    }
    // ntfs3 gives the volume serial as its fsid; libblkid writes it as the UUID.
    if ((mount.fsType == "ntfs3" || mount.fsType == "ntfs") && out->uuid.empty() && out->fsid != 0) {
      char text[20];
      std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(out->fsid));
      out->uuid = text;
    }
    // A dataset is named by its pool and path, and has no device.
    if (mount.fsType == "zfs" && !out->hasLabel) {
      out->label = mount.source;
      out->hasLabel = true;
    }
    if (!out->hasLabel || out->uuid.empty()) {
      platform::PosixFile root;
      if (root.OpenNative(mount.mountPoint, O_RDONLY | O_DIRECTORY)) FromIoctls(root.fd(), mount, out);
    }
    return true;
  }

  bool ReadDevice(const FqxMountEntry& mount, uint64_t offset, void* buffer, size_t size) override {
    if (!IsDevicePath(mount.source)) return false;
    platform::PosixFile device;
    if (!device.OpenNative(mount.source, O_RDONLY)) return false;
    return device.PRead(buffer, size, offset) == static_cast<int64_t>(size);
  }

  bool FolderFacts(const std::string& path, FqxFolderFacts* out) override {
    out->path = RealPath(path);
    if (out->path.empty()) return false;
    struct statx st;
    if (statx(AT_FDCWD, out->path.c_str(), AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_MNT_ID, &st) != 0)
      return false;
    out->major = st.stx_dev_major;
    out->minor = st.stx_dev_minor;
    // Kernels before 5.8 give none.
    out->mountId = st.stx_mask & STATX_MNT_ID ? static_cast<uint32_t>(st.stx_mnt_id) : 0;
    struct statfs fs;
    out->subvolume = 0;
    out->subvolumeRoot.clear();
    if (statfs(out->path.c_str(), &fs) == 0 && fs.f_type == static_cast<decltype(fs.f_type)>(BTRFS_SUPER_MAGIC)) {
      out->subvolume = BtrfsSubvolumeOf(out->path);
      out->subvolumeRoot = BtrfsSubvolumeRoot(out->path, st);
    }
    return true;
  }
};

std::atomic<FqxVolumeSystem*> g_installed{nullptr};

}  // namespace

FqxVolumeSystem& LinuxVolumeSystem() {
  static LinuxSystem system;
  return system;
}

FqxVolumeSystem& GetVolumeSystem() {
  FqxVolumeSystem* installed = g_installed.load(std::memory_order_acquire);
  return installed ? *installed : LinuxVolumeSystem();
}

FqxVolumeSystem* SetVolumeSystem(FqxVolumeSystem* system) {
  FqxVolumeSystem* previous = g_installed.exchange(system, std::memory_order_acq_rel);
  return previous ? previous : &LinuxVolumeSystem();
}

}  // namespace fqx
