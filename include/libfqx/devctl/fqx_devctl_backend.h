// The operating system's side of device access, behind one interface so the
// tests replay recorded answers instead of touching real devices.
//
// A backend is one opened device: a block device node, an sg node, an image
// file or a replay. The device layer above it (fqx_device_handle.h) builds
// the SCSI commands and the Windows-shaped records from what it answers.
// One thread at a time per backend.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace libfqx_devctl {

enum DevicePathKind : uint32_t {
  DEVICE_PATH_OTHER = 0,
  DEVICE_PATH_PHYSICAL_DRIVE = 1,  // whole-disk nodes, images and replays
  DEVICE_PATH_VOLUME = 2,          // partition nodes
  DEVICE_PATH_SCSI_PORT = 3,       // /dev/sg*
};

// SCSI status bytes and the sense data's fields the device layer reads.
inline constexpr uint8_t kScsiStatusGood = 0x00;
inline constexpr uint8_t kScsiStatusCheckCondition = 0x02;
inline constexpr size_t kSenseLength = 14;

enum class ScsiDirection { kNone, kFromDevice };

struct ScsiRequest {
  const uint8_t* cdb = nullptr;
  size_t cdbLength = 0;
  ScsiDirection direction = ScsiDirection::kNone;
  uint8_t* data = nullptr;  // dataLength bytes for kFromDevice
  size_t dataLength = 0;
  uint32_t timeoutMs = 0;
};

struct ScsiResult {
  uint8_t status = 0;
  uint8_t sense[kSenseLength] = {};
  size_t transferred = 0;  // bytes the device put into the data buffer
  int error = 0;           // errno when the command could not be sent
};

// What the block layer tells of a device besides its SCSI answers.
struct BlockFacts {
  DevicePathKind kind = DEVICE_PATH_OTHER;
  bool haveSize = false;
  uint32_t sectorSize = 0;  // logical block size
  uint64_t byteSize = 0;
  bool haveGeometry = false;  // HDIO_GETGEO, or made up from the size
  uint64_t cylinders = 0;
  uint32_t heads = 0;
  uint32_t sectorsPerTrack = 0;
  bool removable = false;
  bool optical = false;
  bool havePartition = false;  // a partition node: its place on its disk
  uint64_t partitionStart = 0;  // in bytes
  uint32_t partitionNumber = 0;
  uint8_t partitionType = 0;
  bool haveAddress = false;  // host, channel, target, lun
  uint32_t host = 0, channel = 0, target = 0, lun = 0;
  // The queue limits that stand for the adapter's capabilities.
  bool haveCapabilities = false;
  uint32_t maxTransferBytes = 0;
  uint32_t maxSegments = 0;
  uint32_t alignmentMask = 0;
  bool taggedQueuing = false;
  // What sysfs names the unit; the simulated INQUIRY answers with it.
  std::string vendor, product, revision;
  // The errno with which the kernel refused SCSI pass-through (a partition
  // of a SCSI disk opened without CAP_SYS_RAWIO); the answers then are
  // those of the simulated unit. 0 when nothing was refused.
  int passThroughRefused = 0;
};

// One logical unit on the same SCSI host, as sysfs lists them.
struct HostUnit {
  uint32_t channel = 0, target = 0, lun = 0;
  bool claimed = false;
  std::string inquiry;  // the standard INQUIRY bytes the kernel keeps
};

enum class AtaReadKind { kIdentify, kSmartValues, kSmartThresholds };

// The ATA PASS-THROUGH (16) command that reads `kind` from a disk behind a
// SCSI-ATA translation layer (SATA and USB disks).
void BuildSatAtaReadCdb(AtaReadKind kind, uint8_t cdb[16]);

// Reads `size` bytes at `offset` of `fd`, going on after short reads and
// interruptions; the bytes read (fewer at the end), or -1 when none could be.
int64_t ReadFully(int fd, uint64_t offset, void* buffer, size_t size);

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;

  // Sends one command. False when it could not be sent or the transport
  // failed (no status); true with the device's status otherwise.
  virtual bool ScsiCommand(const ScsiRequest& request, ScsiResult* result) = 0;
  // 512 bytes of ATA data. False when the device does not give them.
  virtual bool AtaRead(AtaReadKind kind, uint8_t* out512) = 0;
  virtual BlockFacts Facts() = 0;
  // Reads `size` bytes at byte `offset`; the count read, or -1.
  virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t size) = 0;
  // The units of the device's host; false when there is no such list.
  virtual bool ListHostUnits(std::vector<HostUnit>* units) {
    (void)units;
    return false;
  }
};

// Why a device did not open: the errno value and, when access was refused,
// the group that would grant it ("disk", "cdrom"), else empty.
struct OpenFailure {
  int error = 0;
  std::string group;
  std::string detail;  // a reason errno cannot give (a replay line that does not parse)
};

class DeviceOpener {
 public:
  virtual ~DeviceOpener() = default;
  // Opens `path` for reading (and writing when `write`). Null on failure,
  // with the reason in `failure`.
  virtual std::unique_ptr<DeviceBackend> Open(const std::string& path, bool write,
                                              OpenFailure* failure) = 0;
};

// Device nodes through the kernel (SG_IO, block ioctls, sysfs, pread), and
// regular files as images of `imageSectorSize`-byte sectors.
class SystemDeviceOpener : public DeviceOpener {
 public:
  explicit SystemDeviceOpener(uint32_t imageSectorSize = 512) : m_imageSectorSize(imageSectorSize) {}
  std::unique_ptr<DeviceBackend> Open(const std::string& path, bool write,
                                      OpenFailure* failure) override;

 private:
  uint32_t m_imageSectorSize;
};

// The opener in use; a SystemDeviceOpener unless one was installed.
DeviceOpener& GetDeviceOpener();
// Installs `opener` (null: back to the system one); returns the previous
// one. The caller keeps ownership. Only while no device is being opened.
DeviceOpener* SetDeviceOpener(DeviceOpener* opener);

// The file behind a loop device, as the kernel tells it: true with its
// device and inode when `path` (links followed) is a loop device, or a
// partition of one, with a file attached. Opens the node without reading
// from it.
bool LoopBackingFile(const std::string& path, dev_t* dev, ino_t* ino);

// `inner` as it is when the kernel takes its SCSI commands; when it refuses
// them (EPERM, EACCES, ENOTTY for a probing INQUIRY), a backend that reads
// through `inner` but answers as the simulated unit, names no host units,
// reads no ATA data and tells the refusal in its facts.
std::unique_ptr<DeviceBackend> SimulateUnitWhenRefused(std::unique_ptr<DeviceBackend> inner);

// An image file as a physical drive of `sectorSize`-byte sectors: SCSI
// type 5 at 2048, else 0. Null with the reason when it does not open.
std::unique_ptr<DeviceBackend> OpenImageBackend(const std::string& path, uint32_t sectorSize,
                                                OpenFailure* failure);

}  // namespace libfqx_devctl
