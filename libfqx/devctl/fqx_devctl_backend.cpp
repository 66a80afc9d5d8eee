#include "libfqx/devctl/fqx_devctl_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "libfqx/devctl/fqx_simulated_scsi_unit.h"
#include "platform/posix_file.h"

namespace libfqx_devctl {

int64_t ReadFully(int fd, uint64_t offset, void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<int64_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

void BuildSatAtaReadCdb(AtaReadKind kind, uint8_t cdb[16]) {
  // ATA PASS-THROUGH (16): PIO data-in, one 512-byte block, the length in
  // the sector count field.
  std::memset(cdb, 0, 16);
  cdb[0] = 0x85;
  cdb[1] = 4 << 1;  // protocol: PIO data-in
  cdb[2] = 0x0E;    // from the device, counted in blocks, length in the sector count
  cdb[6] = 1;       // sector count
  cdb[13] = 0xA0;   // device
  if (kind == AtaReadKind::kIdentify) {
    cdb[14] = 0xEC;
  } else {
    cdb[4] = kind == AtaReadKind::kSmartValues ? 0xD0 : 0xD1;  // features
    cdb[8] = 1;  // lba low, as the SMART command set asks
    cdb[10] = 0x4F;
    cdb[12] = 0xC2;
    cdb[14] = 0xB0;
  }
}

namespace {

std::atomic<DeviceOpener*> g_opener{nullptr};

// An image file: a physical drive of fixed sector size whose SCSI answers
// come from its size and bytes.
class ImageBackend : public DeviceBackend {
 public:
  ImageBackend(int fd, uint64_t size, uint32_t sectorSize) : m_fd(fd) {
    m_unit.peripheralType = sectorSize == 2048 ? 5 : 0;
    m_unit.removable = sectorSize == 2048;
    m_unit.sectorSize = sectorSize;
    m_unit.sectorCount = size / sectorSize;
  }
  ~ImageBackend() override { ::close(m_fd); }

  bool ScsiCommand(const ScsiRequest& request, ScsiResult* result) override {
    return AnswerSimulatedCommand(
        m_unit, [this](uint64_t offset, void* buffer, size_t size) { return ReadAt(offset, buffer, size); },
        request, result);
  }
  bool AtaRead(AtaReadKind, uint8_t*) override { return false; }
  BlockFacts Facts() override {
    BlockFacts facts;
    facts.kind = DEVICE_PATH_PHYSICAL_DRIVE;
    facts.haveSize = true;
    facts.sectorSize = m_unit.sectorSize;
    facts.byteSize = m_unit.sectorCount * m_unit.sectorSize;
    facts.removable = m_unit.removable;
    facts.optical = m_unit.peripheralType == 5;
    facts.haveAddress = true;
    return facts;
  }
  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    return ReadFully(m_fd, offset, buffer, size);
  }

 private:
  int m_fd;
  SimulatedUnitFacts m_unit;
};

SimulatedUnitFacts UnitOf(const BlockFacts& facts) {
  SimulatedUnitFacts unit;
  unit.peripheralType = facts.optical ? 5 : 0;
  unit.removable = facts.removable;
  unit.sectorSize = facts.haveSize && facts.sectorSize > 0 ? facts.sectorSize : 512;
  unit.sectorCount = facts.haveSize && facts.sectorSize > 0 ? facts.byteSize / facts.sectorSize : 0;
  unit.vendor = facts.vendor;
  unit.product = facts.product;
  unit.revision = facts.revision;
  return unit;
}

// A device whose SCSI commands the kernel refuses: its bytes are still
// there to read, so it answers as a unit without a SCSI layer does.
class RefusedPassThroughBackend : public DeviceBackend {
 public:
  RefusedPassThroughBackend(std::unique_ptr<DeviceBackend> inner, int error) : m_inner(std::move(inner)) {
    m_facts = m_inner->Facts();
    m_facts.passThroughRefused = error;
    m_facts.haveAddress = true;  // a unit of its own: 0-0-0
    m_facts.host = m_facts.channel = m_facts.target = m_facts.lun = 0;
    m_unit = UnitOf(m_facts);
  }

  bool ScsiCommand(const ScsiRequest& request, ScsiResult* result) override {
    return AnswerSimulatedCommand(
        m_unit, [this](uint64_t offset, void* buffer, size_t size) { return ReadAt(offset, buffer, size); },
        request, result);
  }
  // ATA data would come through the same refused pass-through.
  bool AtaRead(AtaReadKind, uint8_t*) override { return false; }
  BlockFacts Facts() override { return m_facts; }
  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    return m_inner->ReadAt(offset, buffer, size);
  }

 private:
  std::unique_ptr<DeviceBackend> m_inner;
  BlockFacts m_facts;
  SimulatedUnitFacts m_unit;
};

}  // namespace

std::unique_ptr<DeviceBackend> SimulateUnitWhenRefused(std::unique_ptr<DeviceBackend> inner) {
  if (!inner) return inner;
  // INQUIRY changes nothing on the unit and every opener may send it to a
  // whole disk, so its refusal is the refusal of pass-through as such.
  const uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
  uint8_t data[36] = {};
  ScsiRequest request{cdb, sizeof cdb, ScsiDirection::kFromDevice, data, sizeof data, 5000};
  ScsiResult result;
  if (inner->ScsiCommand(request, &result)) return inner;
  if (result.error != EPERM && result.error != EACCES && result.error != ENOTTY) return inner;
  return std::make_unique<RefusedPassThroughBackend>(std::move(inner), result.error);
}

std::unique_ptr<DeviceBackend> OpenImageBackend(const std::string& path, uint32_t sectorSize,
                                                OpenFailure* failure) {
  if (sectorSize == 0) sectorSize = 512;
  const int fd = platform::AboveStandardDescriptors(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (failure) *failure = OpenFailure{error, "", ""};
    return nullptr;
  }
  return std::make_unique<ImageBackend>(fd, static_cast<uint64_t>(st.st_size), sectorSize);
}

DeviceOpener& GetDeviceOpener() {
  static SystemDeviceOpener system;
  DeviceOpener* installed = g_opener.load();
  return installed ? *installed : system;
}

DeviceOpener* SetDeviceOpener(DeviceOpener* opener) { return g_opener.exchange(opener); }

}  // namespace libfqx_devctl
