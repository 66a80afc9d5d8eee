// A volume system answering from fixtures, installed for the life of a test.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "libfqx/shell/fqx_volume_system.h"

namespace shelltest {

struct Space {
  uint64_t callerFree, total, totalFree;
};

class FakeVolumeSystem : public fqx::FqxVolumeSystem {
 public:
  FakeVolumeSystem() : m_previous(fqx::SetVolumeSystem(this)) {}
  ~FakeVolumeSystem() override { fqx::SetVolumeSystem(m_previous); }

  std::string mountInfo;
  std::map<std::string, fqx::FqxBlockDeviceFacts> facts;  // by mount point
  std::map<std::string, Space> space;                 // by mount point
  std::map<std::string, fqx::FqxVolumeProbe> probes;      // by device
  std::map<std::string, std::string> devices;             // device bytes, by device
  // By mount point; a mount point with free space and no entry here tells
  // nothing more.
  std::map<std::string, fqx::FqxKernelVolumeFacts> kernel;
  // By path as asked; a folder not here lies on the last mount with the
  // longest mount point above it, with that mount's id and device.
  std::map<std::string, fqx::FqxFolderFacts> folders;

  std::string ReadMountInfo(int* /*error*/ = nullptr) override { return mountInfo; }
  fqx::FqxBlockDeviceFacts BlockDevice(const fqx::FqxMountEntry& mount) override {
    auto it = facts.find(mount.mountPoint);
    return it == facts.end() ? fqx::FqxBlockDeviceFacts() : it->second;
  }
  bool FreeSpace(const std::string& mountPoint, uint64_t* callerFree, uint64_t* total,
                 uint64_t* totalFree) override {
    auto it = space.find(mountPoint);
    if (it == space.end()) return false;
    *callerFree = it->second.callerFree;
    *total = it->second.total;
    *totalFree = it->second.totalFree;
    return true;
  }
  bool ProbeVolume(const fqx::FqxMountEntry& mount, fqx::FqxVolumeProbe* out) override {
    auto it = probes.find(mount.source);
    if (it == probes.end()) return false;
    *out = it->second;
    return true;
  }
  bool KernelVolume(const fqx::FqxMountEntry& mount, fqx::FqxKernelVolumeFacts* out) override {
    auto it = kernel.find(mount.mountPoint);
    if (it != kernel.end()) {
      *out = it->second;
      return true;
    }
    return space.count(mount.mountPoint) != 0;
  }
  bool ReadDevice(const fqx::FqxMountEntry& mount, uint64_t offset, void* buffer, size_t size) override {
    auto it = devices.find(mount.source);
    if (it == devices.end() || offset + size > it->second.size()) return false;
    std::memcpy(buffer, it->second.data() + offset, size);
    return true;
  }
  bool FolderFacts(const std::string& path, fqx::FqxFolderFacts* out) override {
    auto it = folders.find(path);
    if (it != folders.end()) {
      *out = it->second;
      return true;
    }
    std::optional<fqx::FqxMountEntry> holder;
    for (const fqx::FqxMountEntry& m : fqx::ParseMountInfo(mountInfo)) {
      const std::string& top = m.mountPoint;
      const bool under = top == "/" || path == top || path.compare(0, top.size() + 1, top + "/") == 0;
      if (under && (!holder || top.size() >= holder->mountPoint.size())) holder = m;
    }
    if (!holder) return false;
    *out = fqx::FqxFolderFacts();
    out->path = path;
    out->major = holder->major;
    out->minor = holder->minor;
    out->mountId = holder->mountId;
    return true;
  }

 private:
  fqx::FqxVolumeSystem* m_previous;
};

}  // namespace shelltest
