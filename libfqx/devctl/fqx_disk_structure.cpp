// Sector 0 of a disk or volume: a FAT, NTFS or exFAT boot sector, a master
// boot record with its chain of extended boot records, an FMR IPL sector,
// or, failing those, the ECMA-167 volume recognition sequence of a disc.
#include <algorithm>
#include <cstring>
#include <vector>

#include "libfqx/devctl/fqx_device_query.h"
#include "libfqx/io/fqx_little_endian.h"

namespace libfqx_devctl {
namespace {

// Sector sizes of zero or above this bound stop the analysis before any buffer is sized from them.
constexpr uint32_t kMaxSectorSize = 65536;
// The recognition sequence is a handful of descriptors; a medium that
// matches sector after sector is not read to its end.
constexpr uint32_t kMaxVolumeDescriptors = 256;

// Reads bytes 510 and 511, so the buffer must hold at least 512 bytes.
bool IsBootSignature(const uint8_t* s) { return s[510] == 0x55 && s[511] == 0xAA; }

// In a FAT BPB, offset 17 holds the root-directory entry count and offset 22 the 16-bit sectors
// per FAT; both zero marks a FAT32 boot sector.
bool NoRootEntriesNorFat16(const uint8_t* s) { return fqx::GetU16(s + 17) == 0 && fqx::GetU16(s + 22) == 0; }

// NTFS and exFAT boot sectors also start with a jump and end in the boot
// signature; their OEM names tell them from FAT's.
bool IsNtfsBootSector(const uint8_t* s) { return std::memcmp(s + 3, "NTFS    ", 8) == 0; }
bool IsExfatBootSector(const uint8_t* s) { return std::memcmp(s + 3, "EXFAT   ", 8) == 0; }

}  // namespace

// A forced format overrides detection. Otherwise the boot-sector test, a jump opcode plus the
// signature, runs before the partition-table test, because a master boot record carries the same
// signature. The FMR test comes next, and the disc recognition sequence comes last.
void DeviceQuery::AnalyzeSector0() {
  if (ComputeSizes() != 0) return;
  ScsiCommandContext ctx = Context();
  if (m_target.entry &&
      (!m_target.capacity || GetCapacityBlockLength(*m_target.capacity) == 0)) {
    // Capacity is read again only when it is missing or its block length is zero, and that record
    // is sent at most once.
    if (ReadCapacityInto(*m_target.entry, &m_target.capacity, ctx, nullptr, nullptr) == 0) {
      SendOnce(0x04, DQ_CAPACITY);
    }
  }
  // Reset on each call so that a TOC from an earlier call cannot suppress the unknown-format
  // record at the end.
  m_haveToc = false;
  if (m_target.entry && m_target.capacity) {
    std::vector<uint8_t> toc(kTocSize, 0);
    const ScsiInquiryEntry& e = *m_target.entry;
    if (ScsiReadToc(ctx, e.pathId, e.targetId, e.lun, toc.data()) == 0) {
      m_haveToc = true;
      if (Wants(DQ_QUERY_TOC)) Send(DQ_TOC, toc.data(), ctx.transferred);
    }
  }
  const uint32_t size = m_target.sectorSize;
  if (size == 0 || size > kMaxSectorSize) return;
  // The buffer is never smaller than 512 bytes, so a forced MBR on a smaller sector still reads
  // the table at 446 to 509 inside the buffer, from zero padding.
  std::vector<uint8_t> sector(std::max<uint32_t>(size, 512), 0);
  // A short read of sector 0 ends the analysis with no record.
  if (ReadSector(0, size, sector.data()) < static_cast<int64_t>(size)) return;
  const uint8_t* s = sector.data();
  const bool signature = size >= 512 && IsBootSignature(s);
  if (m_forcedFormat == kFormatFatBootSector ||
      (m_forcedFormat == 0 && signature && (s[0] == 0xE9 || s[0] == 0xEB))) {
    const uint32_t format = kFormatFatBootSector;
    Send(DQ_SECTOR0_FORMAT, &format, sizeof format);
    if (IsNtfsBootSector(s)) {
      Send(DQ_NTFS_BOOT_SECTOR, s, size);
    } else if (!IsExfatBootSector(s) && (NoRootEntriesNorFat16(s) || m_bootSectorAlways)) {
      ReportBootSector(0);
    }
    return;
  }
  // Without a forced format, a partition table is assumed only on 512-byte sectors.
  if (m_forcedFormat == kFormatMasterBootRecord || (m_forcedFormat == 0 && signature && size == 512)) {
    const uint32_t format = kFormatMasterBootRecord;
    Send(DQ_SECTOR0_FORMAT, &format, sizeof format);
    // Seeding with sector 0 keeps an extended link that points back to the MBR from being
    // followed.
    std::vector<uint64_t> visited{0};
    WalkPartitionTable(0, 0, 0, s, &visited);
    return;
  }
  if (m_forcedFormat == kFormatFmrIpl || (m_forcedFormat == 0 && std::memcmp(s, "IPL", 3) == 0)) {
    const uint32_t format = kFormatFmrIpl;
    Send(DQ_SECTOR0_FORMAT, &format, sizeof format);
    return;
  }
  // Unknown is reported only when neither a recognition sequence nor a TOC was found.
  if (!RecognizeVolume() && !m_haveToc) Send(DQ_UNKNOWN_FORMAT);
}

// Re-reads the sector itself. Sizes below 512 are refused, since the BPB fields at 11 and beyond
// and the FAT32 test need them.
void DeviceQuery::ReportBootSector(uint64_t sectorNumber) {
  const uint32_t size = m_target.sectorSize;
  if (size < 512 || size > kMaxSectorSize) return;
  std::vector<uint8_t> sector(size, 0);
  if (ReadSector(sectorNumber, size, sector.data()) < static_cast<int64_t>(size)) return;
  BootSectorData data{sector.data(), sector.data() + 11};
  Send(NoRootEntriesNorFat16(sector.data()) ? DQ_FAT32_BOOT_SECTOR : DQ_FAT_BOOT_SECTOR, &data, size);
}

// The table holds four 16-byte entries at offset 446. In each entry, byte 4 is the type and bytes
// 8 to 11 are the start sector, relative to this table's sector for data partitions.
void DeviceQuery::WalkPartitionTable(uint64_t tableSector, uint32_t depth, uint64_t extendedBase,
                                     const uint8_t* table, std::vector<uint64_t>* visited) {
  uint8_t entries[64];
  std::memcpy(entries, table + 446, sizeof entries);
  const uint32_t size = m_target.sectorSize;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint8_t* entry = entries + 16 * i;
    const uint32_t start = fqx::GetU32(entry + 8);
    // A start of zero marks an unused entry, which is skipped without a record.
    if (start == 0) continue;
    PartitionEntryData data{i, entry, depth, extendedBase, tableSector};
    Send(DQ_PARTITION_ENTRY, &data, 16);
    switch (entry[4]) {
      // FAT types, including their hidden 0x1x forms, have their boot sector reported at this
      // table's sector plus the start.
      case 0x01: case 0x04: case 0x06: case 0x0B: case 0x0C: case 0x0E:
      case 0x11: case 0x14: case 0x16: case 0x1B: case 0x1C: case 0x1E:
        ReportBootSector(tableSector + start);
        break;
      case 0x05: case 0x0F: {
        // The next table lies at the extended base of the chain plus the
        // start, worked out before the first link sets that base.
        const uint64_t next = extendedBase + start;
        // Links past the end of the medium, deeper than kMaxPartitionDepth, or to a table already
        // visited are dropped, so a looping chain ends.
        if (next >= m_target.sectorCount || depth + 1 > kMaxPartitionDepth) break;
        if (std::find(visited->begin(), visited->end(), next) != visited->end()) break;
        visited->push_back(next);
        // For example, an MBR entry starting at 1000 gives next 1000 and base 1000. A link with
        // start 500 in that table then gives next 1500, while the base stays 1000.
        const uint64_t base = extendedBase == 0 ? next : extendedBase;
        std::vector<uint8_t> sector(std::max<uint32_t>(size, 512), 0);
        if (size >= 512 && ReadSector(next, size, sector.data()) == static_cast<int64_t>(size)) {
          WalkPartitionTable(next, depth + 1, base, sector.data(), visited);
        }
        break;
      }
      case 0x07: {
        if (size < 512 || size > kMaxSectorSize) break;
        std::vector<uint8_t> sector(size, 0);
        // Type 0x07 serves exFAT too, whose boot sector has no NTFS fields.
        if (ReadSector(tableSector + start, size, sector.data()) == static_cast<int64_t>(size) &&
            !IsExfatBootSector(sector.data())) {
          Send(DQ_NTFS_BOOT_SECTOR, sector.data(), size);
        }
        break;
      }
      default:
        break;
    }
  }
}

// The sequence starts at byte 32768, which is sector 16 for 2048-byte sectors or sector 64 for
// 512-byte ones. Consecutive sectors are read while bytes 1 to 5 match one of seven ids. Running
// off the medium, reaching the cap or a failed read returns false and discards the descriptors
// already collected.
bool DeviceQuery::RecognizeVolume() {
  UdfLib reader(*this);
  const int32_t size = reader.GetSectorSize();
  const int64_t count = reader.GetSectorCount();
  if (size <= 0 || count <= 0 || static_cast<uint32_t>(size) > kMaxSectorSize) return false;
  VolumeDescriptorList list;
  std::vector<uint8_t> sector(static_cast<size_t>(size));
  for (uint64_t i = 0;; ++i) {
    const uint64_t number = 32768 / static_cast<uint32_t>(size) + i;
    if (number >= static_cast<uint64_t>(count) || list.nodes.size() >= kMaxVolumeDescriptors) return false;
    if (reader.ReadSectors(number, 1, static_cast<uint32_t>(size), sector.data()) != 0) return false;
    uint32_t id = 0;
    while (id < 7 && std::memcmp(sector.data() + 1, kVolumeDescriptorIds[id], 5) != 0) ++id;
    if (id == 7) break;
    VolumeDescriptorNode node{id, static_cast<uint32_t>(number), {}};
    // Only the first 8 bytes of each descriptor are kept.
    std::memcpy(node.bytes, sector.data(), 8);
    list.nodes.push_back(node);
  }
  if (list.nodes.empty()) return false;
  // The record's size is the number of descriptors, not a byte count.
  Send(DQ_DISC_FORMAT, &list, list.nodes.size(), false, true);
  return true;
}

UdfLib::UdfLib(DeviceQuery& query) : m_query(query) {}

// Fails unless bytes holds count whole sectors. Each sector is read singly at m_firstSector plus
// its number, and any short read returns -1.
int UdfLib::ReadSectors(uint64_t first, uint32_t count, uint32_t bytes, uint8_t* buffer) {
  const int32_t size = GetSectorSize();
  if (size <= 0 || bytes < uint64_t{count} * static_cast<uint32_t>(size)) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* out = buffer + size_t{i} * static_cast<uint32_t>(size);
    if (m_query.ReadSector(m_firstSector + first + i, static_cast<uint32_t>(size), out) != size) return -1;
  }
  return 0;
}

int32_t UdfLib::GetSectorSize() {
  // Both getters return -1 while the device is closed or no capacity has been read.
  if (!m_query.m_device.IsOpen() || !m_query.m_target.capacity) return -1;
  return static_cast<int32_t>(GetCapacityBlockLength(*m_query.m_target.capacity));
}

int64_t UdfLib::GetSectorCount() {
  if (!m_query.m_device.IsOpen() || !m_query.m_target.capacity) return -1;
  return static_cast<int64_t>(GetCapacityBlockCount(*m_query.m_target.capacity));
}

}  // namespace libfqx_devctl
