#include "libfqx/shell/fqx_mount_table.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace fqx {
namespace {

// Undoes the kernel's "\ooo" escapes of blanks, tabs, newlines and "\".
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// The kernel puts exactly one blank between fields and escapes the blanks
// inside them, so two blanks in a row are an empty field (a mount made
// with an empty source).
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t blank = line.find(' ', start);
    fields.push_back(line.substr(start, blank == std::string_view::npos ? blank : blank - start));
    if (blank == std::string_view::npos) return fields;
    start = blank + 1;
  }
}

bool ParseNumber(std::string_view text, uint32_t* out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseLine(std::string_view line, FqxMountEntry* out) {
  const std::vector<std::string_view> f = SplitFields(line);
  // Six fixed fields, optional fields up to "-", then three more.
  size_t dash = 6;
  while (dash < f.size() && f[dash] != "-") ++dash;
  if (f.size() < 6 || dash + 2 >= f.size()) return false;
  const size_t colon = f[2].find(':');
  if (colon == std::string_view::npos) return false;
  if (!ParseNumber(f[0], &out->mountId) || !ParseNumber(f[1], &out->parentId) ||
      !ParseNumber(f[2].substr(0, colon), &out->major) || !ParseNumber(f[2].substr(colon + 1), &out->minor))
    return false;
  out->root = Unescape(f[3]);
  out->mountPoint = Unescape(f[4]);
  out->options = Unescape(f[5]);
  out->fsType = Unescape(f[dash + 1]);
  out->source = Unescape(f[dash + 2]);
  out->superOptions = dash + 3 < f.size() ? Unescape(f[dash + 3]) : std::string();
  return !out->mountPoint.empty() && out->mountPoint[0] == '/';
}

}  // namespace

std::vector<FqxMountEntry> ParseMountInfo(std::string_view text) {
  std::vector<FqxMountEntry> mounts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    FqxMountEntry entry;
    if (ParseLine(text.substr(start, end - start), &entry)) mounts.push_back(std::move(entry));
    start = end + 1;
  }
  return mounts;
}

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The part after "fuse." ("sshfs" of "fuse.sshfs"); empty for other types.
std::string_view FuseSubtype(std::string_view fsType) {
  return StartsWith(fsType, "fuse.") ? fsType.substr(5) : std::string_view();
}

bool IsFuse(std::string_view fsType) { return fsType == "fuse" || StartsWith(fsType, "fuse."); }

// FUSE file systems that serve a remote store. davfs and the like mount as
// plain "fuse" with the address as their source.
bool IsRemoteFuse(const FqxMountEntry& mount) {
  static constexpr std::string_view kRemote[] = {"sshfs",    "rclone",   "s3fs",      "gcsfuse",   "goofys",
                                                 "blobfuse", "blobfuse2", "glusterfs", "ceph-fuse", "curlftpfs",
                                                 "davfs",    "smbnetfs", "afpfs"};
  const std::string_view subtype = FuseSubtype(mount.fsType);
  if (std::find(std::begin(kRemote), std::end(kRemote), subtype) != std::end(kRemote)) return true;
  return IsFuse(mount.fsType) && mount.source.find("://") != std::string::npos;
}

// The kernel's views of itself, and read-only images of files (snaps, live
// systems): never a drive, whatever their device numbers.
bool IsPseudoFileSystem(std::string_view fsType) {
  static constexpr std::string_view kPseudo[] = {
      "proc",     "sysfs",   "devtmpfs", "devpts",     "cgroup",    "cgroup2",   "securityfs", "debugfs",
      "tracefs",  "configfs", "pstore",  "bpf",        "mqueue",    "hugetlbfs", "autofs",     "binfmt_misc",
      "fusectl",  "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs",    "pipefs",    "sockfs",     "nfsd",
      "ramfs",    "tmpfs",   "squashfs", "erofs",      "overlay",   "aufs",      "cramfs",     "zonefs"};
  return std::find(std::begin(kPseudo), std::end(kPseudo), fsType) != std::end(kPseudo);
}

bool IsDevicePath(std::string_view source) { return StartsWith(source, "/dev/"); }

}  // namespace

bool IsNetworkFileSystem(std::string_view fsType) {
  static constexpr std::string_view kNetwork[] = {"nfs",  "nfs4", "cifs", "smb3",     "smbfs",
                                                  "ceph", "afs",  "9p",   "virtiofs", "sshfs"};
  return std::find(std::begin(kNetwork), std::end(kNetwork), fsType) != std::end(kNetwork);
}

bool IsNetworkMount(const FqxMountEntry& mount) { return IsNetworkFileSystem(mount.fsType) || IsRemoteFuse(mount); }

bool IsRamDisk(const FqxMountEntry& mount) { return mount.fsType == "tmpfs" || mount.fsType == "ramfs"; }

bool IsDriveMount(const FqxMountEntry& mount) {
  if (IsNetworkMount(mount) || IsRamDisk(mount)) return true;
  // Pools name their datasets, not a device.
  if (mount.fsType == "zfs") return true;
  // A container's system drive.
  if (mount.fsType == "overlay") return mount.mountPoint == "/";
  // A device served in user space (NTFS, exFAT); not the desktop's helpers
  // (gvfsd-fuse, the document portal), which serve other volumes.
  if (mount.fsType == "fuseblk") return true;
  if (IsFuse(mount.fsType)) return IsDevicePath(mount.source);
  if (IsPseudoFileSystem(mount.fsType)) return false;
  // btrfs and the like show their own device numbers (0:N) beside the
  // device they are on.
  return mount.major != 0 || IsDevicePath(mount.source);
}

uint64_t BtrfsSubvolumeId(const FqxMountEntry& mount) {
  if (mount.fsType != "btrfs") return 0;
  std::string_view options = mount.superOptions;
  while (!options.empty()) {
    const size_t comma = options.find(',');
    const std::string_view option = options.substr(0, comma);
    if (StartsWith(option, "subvolid=")) {
      uint64_t id = 0;
      const std::string_view digits = option.substr(9);
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
      return error == std::errc() && end == digits.data() + digits.size() ? id : 0;
    }
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return 0;
}

uint32_t DriveTypeOf(const FqxMountEntry& mount, const FqxBlockDeviceFacts& facts) {
  if (IsNetworkMount(mount)) return DRIVE_REMOTE;
  if (IsRamDisk(mount)) return DRIVE_RAMDISK;
  if (facts.optical || mount.fsType == "iso9660" || mount.fsType == "udf") return DRIVE_CDROM;
  if (facts.removable || facts.usb) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

std::vector<FqxMountEntry> DriveMounts(const std::vector<FqxMountEntry>& mounts) {
  // A later mount on the same folder hides the earlier one.
  std::map<std::string, size_t> byMountPoint;
  for (size_t i = 0; i < mounts.size(); ++i) byMountPoint[mounts[i].mountPoint] = i;

  // Each btrfs subvolume is a volume of its own on the one device.
  std::map<std::tuple<uint32_t, uint32_t, uint64_t>, size_t> byDevice;
  for (const auto& [mountPoint, i] : byMountPoint) {
    (void)mountPoint;
    const FqxMountEntry& m = mounts[i];
    if (!IsDriveMount(m)) continue;
    auto [it, inserted] = byDevice.emplace(std::make_tuple(m.major, m.minor, BtrfsSubvolumeId(m)), i);
    if (inserted) continue;
    const FqxMountEntry& kept = mounts[it->second];
    if (m.root.size() < kept.root.size() || (m.root.size() == kept.root.size() && i < it->second)) it->second = i;
  }
  std::vector<FqxMountEntry> drives;
  for (const auto& [device, i] : byDevice) {
    (void)device;
    drives.push_back(mounts[i]);
  }
  std::sort(drives.begin(), drives.end(),
            [](const FqxMountEntry& a, const FqxMountEntry& b) { return a.mountPoint < b.mountPoint; });
  return drives;
}

namespace {

// Whether `path` is the folder `top` or lies below it.
bool IsUnder(std::string_view path, std::string_view top) {
  if (top.empty()) return false;
  if (top == "/") return !path.empty() && path[0] == '/';
  return StartsWith(path, top) && (path.size() == top.size() || path[top.size()] == '/');
}

// `path` below `top`, without a leading "/"; "" for `top` itself.
std::string BelowTop(std::string_view path, std::string_view top) {
  std::string_view rest = top == "/" ? path : path.substr(top.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return std::string(rest);
}

std::string JoinPath(std::string_view folder, std::string_view below) {
  std::string path(folder);
  if (below.empty()) return path;
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path.append(below);
}

}  // namespace

FqxFolderMount FindFolderMount(const std::vector<FqxMountEntry>& mounts, const FqxFolderFacts& folder) {
  FqxFolderMount out;
  const FqxMountEntry* reached = nullptr;
  if (folder.mountId != 0) {
    for (const FqxMountEntry& m : mounts)
      if (m.mountId == folder.mountId) reached = &m;
  }
  if (!reached) {
    for (const FqxMountEntry& m : mounts) {
      const bool device =
          folder.subvolume != 0 ? m.fsType == "btrfs" : m.major == folder.major && m.minor == folder.minor;
      if (!device || !IsUnder(folder.path, m.mountPoint)) continue;
      // A later mount on the same folder hides the earlier one.
      if (!reached || m.mountPoint.size() >= reached->mountPoint.size()) reached = &m;
    }
  }
  // Sandboxes can show device numbers of their own in the mount list: the
  // longest mount above the folder, whatever its device, as a last resort.
  if (!reached) {
    for (const FqxMountEntry& m : mounts)
      if (IsUnder(folder.path, m.mountPoint) && (!reached || m.mountPoint.size() >= reached->mountPoint.size()))
        reached = &m;
  }
  if (!reached || !IsUnder(folder.path, reached->mountPoint)) return out;
  out.found = true;
  out.reached = *reached;
  if (!IsDriveMount(*reached)) return out;

  // The folder's place in its file system, which every mount of it shares.
  const std::string inVolume = JoinPath(reached->root, BelowTop(folder.path, reached->mountPoint));
  const std::vector<FqxMountEntry> drives = DriveMounts(mounts);
  auto find = [&](uint64_t subvolume) -> const FqxMountEntry* {
    const FqxMountEntry* found = nullptr;
    for (const FqxMountEntry& d : drives)
      if (d.major == reached->major && d.minor == reached->minor && BtrfsSubvolumeId(d) == subvolume &&
          IsUnder(inVolume, d.root))
        found = &d;
    return found;
  };
  // A btrfs subvolume is a volume of its own whether or not it is mounted
  // on its own: which mounts exist must not change a folder's volume.
  const uint64_t reachedSubvolume = BtrfsSubvolumeId(*reached);
  const FqxMountEntry* drive = nullptr;
  FqxMountEntry unmounted;
  if (folder.subvolume != 0 && folder.subvolume != reachedSubvolume) {
    drive = find(folder.subvolume);
    if (!drive && IsUnder(folder.subvolumeRoot, reached->mountPoint) && IsUnder(folder.path, folder.subvolumeRoot)) {
      unmounted = *reached;
      unmounted.mountPoint = folder.subvolumeRoot;
      unmounted.root = JoinPath(reached->root, BelowTop(folder.subvolumeRoot, reached->mountPoint));
      unmounted.superOptions = "subvolid=" + std::to_string(folder.subvolume);
      drive = &unmounted;
    }
  }
  if (!drive) drive = find(reachedSubvolume);
  out.isDrive = true;
  // A part of a volume bound where the listed drive does not show it.
  out.drive = drive ? *drive : *reached;
  out.below = BelowTop(inVolume, out.drive.root);
  return out;
}

}  // namespace fqx
