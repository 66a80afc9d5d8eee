#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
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

bool ProbeWithBlkidCache(const std::string& device, FqxVolumeProbe* out) {
  blkid_cache cache = nullptr;
  if (blkid_get_cache(&cache, nullptr) != 0) return false;
  auto value = [&](const char* name) {
    char* text = blkid_get_tag_value(cache, name, device.c_str());
    std::string result = text ? text : "";
    free(text);
    return result;
  };
  out->type = value("TYPE");
  out->version = value("VERSION");
  out->label = value("LABEL");
  out->uuid = value("UUID");
  blkid_put_cache(cache);
  return !out->type.empty();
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

class LinuxSystem final : public FqxVolumeSystem {
 public:
  std::string ReadMountInfo() override { return ReadSmallFile("/proc/self/mountinfo"); }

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

  bool ProbeVolume(const FqxMountEntry& mount, FqxVolumeProbe* out) override {
    if (IsDevicePath(mount.source)) {
      if (ProbeWithBlkid(mount.source, out)) return true;
      *out = FqxVolumeProbe();
      if (ProbeWithBlkidCache(mount.source, out)) return true;
      *out = FqxVolumeProbe();
    }
    uint32_t major = 0, minor = 0;
    DeviceNumbers(mount, &major, &minor);
    return ProbeWithUdev(major, minor, out);
  }

  bool ReadDevice(const FqxMountEntry& mount, uint64_t offset, void* buffer, size_t size) override {
    if (!IsDevicePath(mount.source)) return false;
    platform::PosixFile device;
    if (!device.OpenNative(mount.source, O_RDONLY)) return false;
    return device.PRead(buffer, size, offset) == static_cast<int64_t>(size);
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
