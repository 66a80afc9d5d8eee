// One drive queried in a fixed order: open finds the SCSI unit behind it;
// Query works out its sizes, reads its capacity, analyses its sector 0 and
// partitions (fqx_disk_structure), asks its SCSI and MMC details (VPD and
// mode pages, defect lists, configuration, DVD structures) and its ATA
// identify and SMART data. Each result goes, as it comes, to the attached
// receiver as a DeviceQueryRecord; the receiver's WantsQuery chooses the
// optional groups.
//
// A query reads and never writes. One thread at a time; receivers are
// called on that thread. A failing group ends only itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "libfqx/devctl/fqx_device_handle.h"
#include "libfqx/devctl/fqx_scsi_commands.h"

namespace libfqx_devctl {

// How a caller names a device: a node, an image or a replay (path) and the
// name shown for it ("sr0"). A negative address part is found at open.
struct DeviceEntry {
  std::wstring path;
  std::wstring name;
  int32_t reserved[2] = {0, 0};
  int32_t pathId = 0;
  int32_t targetId = -1;
  int32_t lun = -1;
};

struct DeviceTarget {
  const ScsiInquiryEntry* entry = nullptr;  // not owned
  std::unique_ptr<CapacityRecord> capacity;
  uint32_t sizesKnown = 0;
  uint32_t sectorSize = 0;
  uint32_t hiddenSectors = 0;
  uint64_t firstSector = 0;
  uint64_t sectorCount = 0;
};

enum DeviceQueryKind : uint32_t {
  DQ_DEVICE = 0,
  DQ_CAPACITY = 2,
  DQ_DRIVE_GEOMETRY = 3,
  DQ_PARTITION_INFO = 4,
  DQ_LENGTH_INFO = 5,
  DQ_SIZES = 6,
  DQ_SCSI_CAPABILITIES = 7,
  DQ_UNIT_READY = 8,
  DQ_SECTOR0_FORMAT = 19,
  DQ_FAT_BOOT_SECTOR = 20,
  DQ_FAT32_BOOT_SECTOR = 21,
  DQ_NTFS_BOOT_SECTOR = 22,
  DQ_PARTITION_ENTRY = 23,
  DQ_DISC_FORMAT = 25,
  DQ_UNKNOWN_FORMAT = 26,
  DQ_VPD_PAGE_LIST = 27,
  DQ_VPD_PAGE = 28,
  DQ_MODE_SENSE = 29,
  DQ_DEFECT_LIST = 30,
  DQ_CONFIGURATION = 31,
  DQ_DVD_STRUCTURE_LIST = 32,
  DQ_DVD_STRUCTURE = 33,
  DQ_SMART_VERSION = 34,
  DQ_ATA_IDENTIFY = 35,
  DQ_SMART_ATTRIBUTES = 36,
  DQ_TOC = 37,
};

// The optional groups a receiver is asked about.
enum DeviceQueryGroup : uint32_t {
  DQ_QUERY_PARTITIONS = 9,
  DQ_QUERY_SCSI_DETAILS = 10,
  DQ_QUERY_VPD_PAGES = 11,
  DQ_QUERY_MODE_PAGES = 12,
  DQ_QUERY_DEFECT_LISTS = 13,
  DQ_QUERY_CONFIGURATION = 14,
  DQ_QUERY_DVD_STRUCTURES = 15,
  DQ_QUERY_ATA = 16,
  DQ_QUERY_TOC = 17,
  DQ_QUERY_AFTER_UNIT_READY = 18,
};

inline constexpr uint32_t kFormatFatBootSector = 1;
inline constexpr uint32_t kFormatMasterBootRecord = 2;
inline constexpr uint32_t kFormatFmrIpl = 3;

// The data of the kinds that carry more than one buffer. `size` in a record
// is the number of valid bytes its main buffer holds.
struct BootSectorData {  // kinds 20, 21
  const uint8_t* sector;
  const uint8_t* bpb;  // sector + 11
};
struct PartitionEntryData {  // kind 23
  uint32_t index;
  const uint8_t* entry;  // 16 bytes
  uint32_t depth;
  uint64_t extendedBase;
  uint64_t tableSector;
};
struct VolumeDescriptorNode {
  uint32_t id;  // index into kVolumeDescriptorIds
  uint32_t sector;
  uint8_t bytes[8];
};
inline constexpr const char* kVolumeDescriptorIds[7] = {"BEA01", "BOOT2", "CD001", "CDW02",
                                                        "NSR02", "NSR03", "TEA01"};
struct VolumeDescriptorList {  // kind 25
  std::vector<VolumeDescriptorNode> nodes;
};
struct VpdPageData {  // kind 28
  uint32_t pageCode;
  uint32_t pageLength;
  const uint8_t* bytes;  // after the 4-byte header
};
struct ModeSenseData {  // kind 29
  uint32_t cdbSize;
  const uint8_t* response;
  uint32_t length;
  uint32_t descriptorLength;
};
struct DvdStructureData {  // kind 33
  uint32_t address;
  uint32_t format;
  uint32_t reserved;
  uint32_t length;          // requested
  const uint8_t* response;  // 4-byte header and the structure
};
struct SmartAttributesData {  // kind 36
  uint32_t reserved;
  const uint8_t* values;      // 512 bytes
  const uint8_t* thresholds;  // 512 bytes, zero when they could not be read
};

// Valid only during the Receive call it is passed to.
struct DeviceQueryRecord {
  uint32_t kind = 0;
  const DeviceEntry* entry = nullptr;
  const DeviceTarget* target = nullptr;
  const void* data = nullptr;
  size_t size = 0;
};

class IDeviceQueryInfoReceiver {
 public:
  virtual ~IDeviceQueryInfoReceiver() = default;
  virtual void Receive(const DeviceQueryRecord& record) = 0;
  virtual bool WantsQuery(uint32_t group) = 0;
};

class DeviceQuery {
 public:
  DeviceQuery();
  ~DeviceQuery();
  DeviceQuery(const DeviceQuery&) = delete;
  DeviceQuery& operator=(const DeviceQuery&) = delete;

  // 0 or -1. A device that does not open writes "%s - Device open error!"
  // to standard error and leaves the reason in OpenFailureReason().
  int Open(const DeviceEntry& entry);
  // 0 or -1 (no receiver, or an unlisted unit that does not answer).
  int Query();
  void Close();
  int ComputeSizes();
  // Bytes read or -1.
  int64_t ReadSector(uint64_t sector, uint32_t bytes, uint8_t* buffer);

  const OpenFailure& OpenFailureReason() const { return m_device.LastFailure(); }
  // What the block layer told of the opened device.
  const BlockFacts& DeviceFacts() const { return m_device.Facts(); }

  // Settings: plain fields a caller may change before Open.
  uint32_t m_bootSectorAlways = 0;
  uint32_t m_forcedFormat = 0;  // 1 FAT boot sector, 2 master boot record, 3 FMR IPL
  uint32_t m_readThroughScsi = 0;
  uint32_t m_maxCdbLength = 12;
  uint32_t m_modeSenseCdb = 6;
  uint32_t m_overlapped = 0;
  uint32_t m_noBuffering = 0;

  IDeviceQueryInfoReceiver* m_receiver = nullptr;  // not owned
  // Where the open errors go; null keeps them quiet (callers that report
  // OpenFailureReason() themselves).
  std::FILE* m_errorStream = stderr;

  const DeviceEntry& Entry() const { return m_entry; }
  const DeviceTarget& Target() const { return m_target; }

 private:
  friend class UdfLib;

  void DropDevice();
  void Send(uint32_t kind, const void* data = nullptr, size_t size = 0, bool withEntry = true,
            bool withTarget = true);
  void SendOnce(uint32_t bit, uint32_t kind, const void* data = nullptr, size_t size = 0);
  bool Wants(uint32_t group);
  ScsiCommandContext Context();
  void RunTargetSequence();
  void QueryScsiDetails();
  void QueryVpdPages();
  void QueryModePages();
  void QueryDefectLists();
  void QueryConfiguration();
  void QueryDvdStructures();
  void QueryAta();
  // Sector-0 and partition analysis (fqx_disk_structure.cpp).
  void AnalyzeSector0();
  void ReportBootSector(uint64_t sector);
  void WalkPartitionTable(uint64_t tableSector, uint32_t depth, uint64_t extendedBase, const uint8_t* table,
                          std::vector<uint64_t>* visited);
  bool RecognizeVolume();

  DeviceEntry m_entry;
  DeviceTarget m_target;
  std::unique_ptr<ScsiInquiryList> m_inquiryList;
  const ScsiBusEntry* m_selectedBus = nullptr;
  const ScsiInquiryEntry* m_selectedEntry = nullptr;
  ScsiInquiryEntry m_probedEntry;
  uint32_t m_found = 0;
  DeviceHandle m_device;
  uint32_t m_reported = 0;
  bool m_haveToc = false;
};

// The partition-walk bound: deeper extended chains are not followed.
inline constexpr uint32_t kMaxPartitionDepth = 128;

// An entry for the device node `path` shown as `name`, when it opens for
// reading (the probe closes it again at once).
bool MakeDriveEntry(DeviceEntry* entry, const std::wstring& path, const std::wstring& name);

// Reads sectors of the query's target for the volume recognition.
class UdfLib {
 public:
  explicit UdfLib(DeviceQuery& query);
  virtual ~UdfLib() = default;
  virtual int ReadSectors(uint64_t first, uint32_t count, uint32_t bytes, uint8_t* buffer);
  virtual int32_t GetSectorSize();
  virtual int64_t GetSectorCount();

 private:
  DeviceQuery& m_query;
  uint64_t m_firstSector = 0;
};

}  // namespace libfqx_devctl
