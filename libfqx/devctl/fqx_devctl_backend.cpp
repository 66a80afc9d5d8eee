#include "libfqx/devctl/fqx_devctl_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "libfqx/devctl/fqx_simulated_scsi_unit.h"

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

}  // namespace

std::unique_ptr<DeviceBackend> OpenImageBackend(const std::string& path, uint32_t sectorSize,
                                                OpenFailure* failure) {
  if (sectorSize == 0) sectorSize = 512;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
