// Device nodes through the kernel: SG_IO for SCSI and (SAT) ATA commands,
// the block ioctls for sizes and geometry, sysfs for what the Windows port
// drivers would report, pread for sectors.
#include <blkid/blkid.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <linux/loop.h>
#include <scsi/scsi.h>
#include <scsi/scsi_ioctl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <tuple>

#include "libfqx/devctl/fqx_devctl_backend.h"
#include "libfqx/devctl/fqx_simulated_scsi_unit.h"
#include "platform/posix_file.h"

namespace libfqx_devctl {
namespace {

// Returns the whole file with trailing newlines and spaces cut off. A missing or unreadable file
// gives an empty string, which callers take as no value.
std::string ReadSysText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// False for a missing or empty file, for text that does not begin with a number, or on overflow.
// Text after the digits is ignored, so "512 x" reads as 512.
bool ReadSysNumber(const std::string& path, uint64_t* value) {
  const std::string text = ReadSysText(path);
  if (text.empty()) return false;
  char* end = nullptr;
  // errno is cleared first because strtoull sets it only on failure, and a leftover value would
  // reject a good number.
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str()) return false;
  *value = v;
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Resolves links such as the /sys/dev entries to the real sysfs folder, and gives an empty string
// if the path cannot be resolved.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names the group that owns the file, for failures with EACCES. It is empty if the file or its
// group entry cannot be looked up, including an entry too large for the 4096-byte buffer.
std::string GroupOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::string();
  char buffer[4096];
  struct group entry;
  struct group* found = nullptr;
  if (::getgrgid_r(st.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
    return std::string();
  }
  return found->gr_name;
}

// The sysfs folders of a block device and of its whole disk, the same
// folder unless the device is a partition; empty where sysfs has none.
struct BlockSysDirs {
  std::string device;
  std::string disk;
  bool partition = false;
};

// The /sys/dev/block/MAJOR:MINOR link resolves to the device's folder. A partition's folder holds
// a "partition" file and sits inside its disk's folder, so a resolved .../D/P with that file gives
// the disk folder .../D.
BlockSysDirs BlockSysDirsOf(dev_t rdev) {
  BlockSysDirs dirs;
  dirs.device = RealPath("/sys/dev/block/" + std::to_string(major(rdev)) + ":" + std::to_string(minor(rdev)));
  dirs.partition = !dirs.device.empty() && Exists(dirs.device + "/partition");
  dirs.disk = dirs.partition ? dirs.device.substr(0, dirs.device.rfind('/')) : dirs.device;
  return dirs;
}

class LinuxBackend : public DeviceBackend {
 public:
  // A character device is taken as a SCSI node whose sysfs folder is also its disk folder. A block
  // device is a whole drive or a partition, and counts as SCSI only when its disk folder has
  // device/scsi_device.
  LinuxBackend(int fd, const struct stat& st) : m_fd(fd) {
    if (S_ISCHR(st.st_mode)) {
      m_kind = DEVICE_PATH_SCSI_PORT;
      m_sysDir = RealPath("/sys/dev/char/" + std::to_string(major(st.st_rdev)) + ":" +
                          std::to_string(minor(st.st_rdev)));
      m_diskDir = m_sysDir;
      m_scsi = true;
    } else {
      const BlockSysDirs dirs = BlockSysDirsOf(st.st_rdev);
      m_sysDir = dirs.device;
      m_partition = dirs.partition;
      m_kind = m_partition ? DEVICE_PATH_VOLUME : DEVICE_PATH_PHYSICAL_DRIVE;
      m_diskDir = dirs.disk;
      m_scsi = !m_diskDir.empty() && Exists(m_diskDir + "/device/scsi_device");
    }
    uint64_t removable = 0;
    // Removable only when the disk's removable file reads exactly 1; an unreadable file means not
    // removable.
    m_removable = ReadSysNumber(m_diskDir + "/removable", &removable) && removable == 1;
  }
  ~LinuxBackend() override { ::close(m_fd); }

  // Without a SCSI layer, commands are answered from the device's block facts and bytes.
  bool ScsiCommand(const ScsiRequest& request, ScsiResult* result) override {
    if (!m_scsi) return AnswerSimulated(request, result);
    return SendSgIo(request, result);
  }

  bool AtaRead(AtaReadKind kind, uint8_t* out512) override {
    // ATA data comes only through SAT commands sent with SG_IO, so a device without SCSI gives
    // none.
    if (!m_scsi) return false;
    uint8_t cdb[16];
    BuildSatAtaReadCdb(kind, cdb);
    uint8_t data[512] = {};
    ScsiRequest request{cdb, sizeof cdb, ScsiDirection::kFromDevice, data, sizeof data, 30000};
    ScsiResult result;
    if (!SendSgIo(request, &result)) return false;
    const uint8_t senseKey = result.sense[2] & 0x0F;
    // CHECK CONDITION with "ATA pass-through information available" is a
    // good answer from some translators.
    const bool good = result.status == kScsiStatusGood ||
                      (result.status == kScsiStatusCheckCondition && senseKey <= 1 &&
                       result.sense[12] == 0x00 && result.sense[13] == 0x1D);
    // A short transfer counts as failure, so out512 is written only with a full block.
    if (!good || result.transferred < sizeof data) return false;
    std::memcpy(out512, data, sizeof data);
    return true;
  }

  // Each source is optional: block ioctls give size and geometry, sysfs gives the partition,
  // identity and queue limits, and the SCSI ioctl gives the address. A source that fails leaves
  // its have-flag false.
  BlockFacts Facts() override {
    BlockFacts facts;
    facts.kind = m_kind;
    facts.removable = m_removable;
    const std::string diskName = BaseName(m_diskDir);
    uint64_t type = 0;
    // Optical when the disk's name starts with "sr" or its sysfs device type reads 5.
    facts.optical = diskName.rfind("sr", 0) == 0 ||
                    (ReadSysNumber(m_diskDir + "/device/type", &type) && type == 5);
    int sectorSize = 0;
    uint64_t bytes = 0;
    // The size counts only when both the logical sector size and the byte size come back.
    if (::ioctl(m_fd, BLKSSZGET, &sectorSize) == 0 && sectorSize > 0 &&
        ::ioctl(m_fd, BLKGETSIZE64, &bytes) == 0) {
      facts.haveSize = true;
      facts.sectorSize = static_cast<uint32_t>(sectorSize);
      facts.byteSize = bytes;
    }
    struct hd_geometry geo {};
    if (::ioctl(m_fd, HDIO_GETGEO, &geo) == 0 && geo.heads > 0 && geo.sectors > 0 && facts.haveSize) {
      facts.haveGeometry = true;
      facts.heads = geo.heads;
      facts.sectorsPerTrack = geo.sectors;
      // Cylinders are derived from the size: 1,000,000,000 bytes with 255 heads, 63 sectors and
      // 512-byte sectors give 1e9 / 8,225,280 = 121, with the remainder dropped.
      facts.cylinders = facts.byteSize / (uint64_t{geo.heads} * geo.sectors * facts.sectorSize);
    }
    if (m_partition) {
      uint64_t number = 0, start = 0;
      facts.havePartition = ReadSysNumber(m_sysDir + "/partition", &number) &&
                            ReadSysNumber(m_sysDir + "/start", &start);
      // The number and start are stored even if a read failed; havePartition tells whether both
      // were read.
      facts.partitionNumber = static_cast<uint32_t>(number);
      facts.partitionStart = start * 512;  // sysfs counts 512-byte units
      facts.partitionType = PartitionType();
    }
    if (m_scsi) {
      int idlun[2] = {};
      // SCSI_IOCTL_GET_IDLUN packs target, lun, channel and host into one int, one byte each from
      // the low end.
      if (::ioctl(m_fd, SCSI_IOCTL_GET_IDLUN, idlun) == 0) {
        facts.haveAddress = true;
        facts.target = idlun[0] & 0xFF;
        facts.lun = (idlun[0] >> 8) & 0xFF;
        facts.channel = (idlun[0] >> 16) & 0xFF;
        facts.host = (idlun[0] >> 24) & 0xFF;
      }
    } else {
      facts.haveAddress = true;  // a unit of its own: 0-0-0
    }
    facts.vendor = ReadSysText(m_diskDir + "/device/vendor");
    facts.product = ReadSysText(m_diskDir + "/device/model");
    facts.revision = ReadSysText(m_diskDir + "/device/rev");
    // Falls back to firmware_rev when rev is missing or empty.
    if (facts.revision.empty()) facts.revision = ReadSysText(m_diskDir + "/device/firmware_rev");
    uint64_t kb = 0, segments = 0, alignment = 0, depth = 0;
    // The capabilities depend on max_hw_sectors_kb, and the other queue values are read only when
    // it exists. The KiB value is clamped to 32 bits, so 512 gives 524,288 bytes.
    if (ReadSysNumber(m_diskDir + "/queue/max_hw_sectors_kb", &kb)) {
      facts.haveCapabilities = true;
      facts.maxTransferBytes = static_cast<uint32_t>(std::min<uint64_t>(kb * 1024, UINT32_MAX));
      if (ReadSysNumber(m_diskDir + "/queue/max_segments", &segments)) {
        facts.maxSegments = static_cast<uint32_t>(segments);
      }
      if (ReadSysNumber(m_diskDir + "/queue/dma_alignment", &alignment)) {
        facts.alignmentMask = static_cast<uint32_t>(alignment);
      }
      // Tagged queuing is reported when the queue depth is above 1.
      facts.taggedQueuing = ReadSysNumber(m_diskDir + "/device/queue_depth", &depth) && depth > 1;
    }
    return facts;
  }

  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    return ReadFully(m_fd, offset, buffer, size);
  }

  // Lists the units on this device's SCSI host. The scsi_device entries are named
  // host:channel:target:lun, and entries that do not parse as four numbers are skipped.
  bool ListHostUnits(std::vector<HostUnit>* units) override {
    if (!m_scsi) return false;
    const BlockFacts facts = Facts();
    if (!facts.haveAddress) return false;
    DIR* dir = ::opendir("/sys/class/scsi_device");
    if (dir == nullptr) return false;
    units->clear();
    while (const dirent* entry = ::readdir(dir)) {
      unsigned host = 0, channel = 0, target = 0, lun = 0;
      if (std::sscanf(entry->d_name, "%u:%u:%u:%u", &host, &channel, &target, &lun) != 4) continue;
      if (host != facts.host) continue;
      const std::string base = std::string("/sys/class/scsi_device/") + entry->d_name + "/device";
      HostUnit unit;
      unit.channel = channel;
      unit.target = target;
      unit.lun = lun;
      // A unit counts as claimed when its sysfs device folder has a driver entry.
      unit.claimed = Exists(base + "/driver");
      unit.inquiry = ReadSysText(base + "/inquiry");
      units->push_back(std::move(unit));
    }
    ::closedir(dir);
    // readdir gives no set order, so the units are sorted by channel, then target, then lun.
    std::sort(units->begin(), units->end(), [](const HostUnit& a, const HostUnit& b) {
      return std::tie(a.channel, a.target, a.lun) < std::tie(b.channel, b.target, b.lun);
    });
    // False when no unit shares the host, and the list is then left empty.
    return !units->empty();
  }

 private:
  // False means no SCSI status came back: the ioctl failed (its errno is kept in result->error),
  // the host reported an error, or the driver reported one without sense. True can still carry a
  // CHECK CONDITION status.
  bool SendSgIo(const ScsiRequest& request, ScsiResult* result) {
    *result = ScsiResult{};
    sg_io_hdr_t hdr{};
    uint8_t sense[32] = {};
    hdr.interface_id = 'S';
    // Only data from the device or no data is supported; any other direction is sent as no data.
    hdr.dxfer_direction =
        request.direction == ScsiDirection::kFromDevice ? SG_DXFER_FROM_DEV : SG_DXFER_NONE;
    hdr.cmd_len = static_cast<unsigned char>(request.cdbLength);
    hdr.cmdp = const_cast<unsigned char*>(request.cdb);
    hdr.dxferp = request.data;
    hdr.dxfer_len = static_cast<unsigned>(request.dataLength);
    hdr.mx_sb_len = sizeof sense;
    hdr.sbp = sense;
    hdr.timeout = request.timeoutMs;
    if (::ioctl(m_fd, SG_IO, &hdr) != 0) {
      result->error = errno;
      return false;
    }
    if (hdr.host_status != 0) return false;
    const bool driverError = (hdr.driver_status & 0x0F) != 0;  // DRIVER_SENSE is 0x08
    if (driverError && hdr.sb_len_wr == 0) return false;
    result->status = hdr.status;
    // A driver error with sense but a zero status is reported as CHECK CONDITION, so callers look
    // at the sense.
    if (result->status == 0 && driverError) result->status = kScsiStatusCheckCondition;
    std::memcpy(result->sense, sense, kSenseLength);
    // resid is the part not transferred, clamped to the range 0 to dataLength, so a 512-byte
    // request with resid 12 reports 500 bytes.
    const int resid = std::max(0, hdr.resid);
    result->transferred = request.dataLength - std::min<size_t>(request.dataLength, resid);
    return true;
  }

  // Builds a direct-access unit (type 0) from Facts on each command, using 512-byte sectors and a
  // count of zero when no size is known, and answers from the device's own bytes.
  bool AnswerSimulated(const ScsiRequest& request, ScsiResult* result) {
    const BlockFacts facts = Facts();
    SimulatedUnitFacts unit;
    unit.peripheralType = 0;
    unit.removable = m_removable;
    unit.sectorSize = facts.haveSize ? facts.sectorSize : 512;
    unit.sectorCount = facts.haveSize && facts.sectorSize ? facts.byteSize / facts.sectorSize : 0;
    unit.vendor = facts.vendor;
    unit.product = facts.product;
    unit.revision = facts.revision;
    return AnswerSimulatedCommand(
        unit, [this](uint64_t offset, void* buffer, size_t size) { return ReadAt(offset, buffer, size); },
        request, result);
  }

  // Asks libblkid for this partition's table entry. Only a type written in "0x" hex becomes a
  // number; any other form, such as a UUID, gives 0.
  uint8_t PartitionType() {
    blkid_probe probe = blkid_new_probe();
    if (probe == nullptr) return 0;
    uint8_t type = 0;
    // Probes the whole node from offset 0, with superblock probing off so that only partition
    // details are looked up.
    if (blkid_probe_set_device(probe, m_fd, 0, 0) == 0) {
      blkid_probe_enable_superblocks(probe, 0);
      blkid_probe_enable_partitions(probe, 1);
      blkid_probe_set_partitions_flags(probe, BLKID_PARTS_ENTRY_DETAILS);
      const char* value = nullptr;
      if (blkid_do_safeprobe(probe) == 0 &&
          blkid_probe_lookup_value(probe, "PART_ENTRY_TYPE", &value, nullptr) == 0 && value &&
          std::strncmp(value, "0x", 2) == 0) {
        type = static_cast<uint8_t>(std::strtoul(value + 2, nullptr, 16));
      }
    }
    blkid_free_probe(probe);
    return type;
  }

  // The descriptor is owned here and closed by the destructor.
  int m_fd;
  DevicePathKind m_kind = DEVICE_PATH_OTHER;
  // m_sysDir is the device's own sysfs folder and m_diskDir its whole disk's; they differ only for
  // a partition.
  std::string m_sysDir;
  std::string m_diskDir;
  bool m_partition = false;
  bool m_scsi = false;
  bool m_removable = false;
};

}  // namespace

bool LoopBackingFile(const std::string& path, dev_t* dev, ino_t* ino) {
  // Looked at before it is opened: only a block device is, and only a
  // loop device's node is asked.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  const BlockSysDirs dirs = BlockSysDirsOf(st.st_rdev);
  // In sysfs, a loop device's disk folder holds a loop entry.
  if (dirs.disk.empty() || !Exists(dirs.disk + "/loop")) return false;
  platform::PosixFile node;
  struct stat opened;
  // The opened node must be the same block device that stat saw, so a path that changed in between
  // is refused.
  if (!node.OpenNative(path, O_RDONLY | O_NONBLOCK) || ::fstat(node.fd(), &opened) != 0 || !S_ISBLK(opened.st_mode) ||
      opened.st_rdev != st.st_rdev)
    return false;
  // A partition's node answers for its whole loop device.
  struct loop_info64 info {};
  if (::ioctl(node.fd(), LOOP_GET_STATUS64, &info) != 0) return false;  // ENXIO: no file attached
  *dev = static_cast<dev_t>(info.lo_device);
  *ino = static_cast<ino_t>(info.lo_inode);
  return true;
}

// A regular file opens as a disk image. Anything else must open as a block or character device,
// which gets a LinuxBackend, wrapped to simulate a unit when the kernel refuses SCSI pass-through.
std::unique_ptr<DeviceBackend> SystemDeviceOpener::Open(const std::string& path, bool write,
                                                        OpenFailure* failure) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    auto image = OpenImageBackend(path, m_imageSectorSize, failure);
    // On a permission failure, the file's group is reported so the caller can tell which group
    // owns it.
    if (!image && failure && failure->error == EACCES) failure->group = GroupOf(path);
    return image;
  }
  const int fd =
      platform::AboveStandardDescriptors(::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC));
  if (fd < 0) {
    const int error = errno;
    if (failure) {
      *failure = OpenFailure{};
      failure->error = error;
      if (error == EACCES) failure->group = GroupOf(path);
    }
    return nullptr;
  }
  // A path that opens but is neither a block nor a character device fails with ENODEV.
  if (::fstat(fd, &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    if (failure) *failure = OpenFailure{ENODEV, "", ""};
    return nullptr;
  }
  return SimulateUnitWhenRefused(std::make_unique<LinuxBackend>(fd, st));
}

}  // namespace libfqx_devctl
