// A volume system answering from fixtures, installed for the life of a test.
#pragma once

#include <cstring>
#include <map>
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

  std::string ReadMountInfo() override { return mountInfo; }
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

 private:
  fqx::FqxVolumeSystem* m_previous;
};

}  // namespace shelltest
