/*
 * Gives DeviceHandle a file-like interface over a DeviceBackend. Open picks a backend through
 * GetDeviceOpener and keeps a snapshot of its BlockFacts, and Seek and Read move through the
 * device by byte offset. Control answers a fixed set of Windows device control requests by packing
 * those facts, or backend answers, into the little-endian records the requests return. Because
 * Control uses only the facts taken at Open, it reflects the device as opened. Control returns
 * nonzero on success and 0 when a request is unknown, unsupported by the facts, or given an output
 * buffer that is too small.
 */
#include "libfqx/devctl/fqx_device_handle.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "libfqx/io/fqx_little_endian.h"
#include "platform/codepage.h"

namespace libfqx_devctl {
namespace {

// Media type codes written into the geometry record.
constexpr uint32_t kRemovableMedia = 11;
constexpr uint32_t kFixedMedia = 12;

bool Give(const uint8_t* bytes, size_t size, void* out, size_t outSize, uint32_t* returned) {
  // All or nothing: a buffer smaller than the record gets no bytes, and *returned keeps its
  // earlier value.
  if (outSize < size) return false;
  std::memcpy(out, bytes, size);
  *returned = static_cast<uint32_t>(size);
  return true;
}

bool Geometry(const BlockFacts& facts, void* out, size_t outSize, uint32_t* returned) {
  if (!facts.haveSize || facts.sectorSize == 0) return false;
  uint64_t cylinders = facts.cylinders;
  uint32_t heads = facts.heads, sectors = facts.sectorsPerTrack;
  if (!facts.haveGeometry) {
    // The geometry Windows reports for disks without one of their own.
    heads = 255;
    sectors = 63;
    // Cylinders are the disk size over bytes per cylinder, rounded down: 82,252,800 bytes with
    // 512-byte sectors gives 82,252,800 / (255*63*512) = 10.
    cylinders = facts.byteSize / (uint64_t{heads} * sectors * facts.sectorSize);
  }
  // Layout: cylinders (8 bytes), then media type, tracks per cylinder, sectors per track and bytes
  // per sector.
  uint8_t g[24] = {};
  fqx::PutU64(g, cylinders);
  fqx::PutU32(g + 8, facts.removable || facts.optical ? kRemovableMedia : kFixedMedia);
  fqx::PutU32(g + 12, heads);
  fqx::PutU32(g + 16, sectors);
  fqx::PutU32(g + 20, facts.sectorSize);
  return Give(g, sizeof g, out, outSize, returned);
}

// SCSI_ADAPTER_BUS_INFO: the bus count, 8-byte bus records, then a chain
// of SCSI_INQUIRY_DATA records per bus (8-byte aligned, as Windows lays
// them out). Units that no longer fit are left out.
bool InquiryData(DeviceBackend& backend, void* out, size_t outSize, uint32_t* returned) {
  std::vector<HostUnit> units;
  if (!backend.ListHostUnits(&units) || units.empty()) return false;
  uint32_t buses = 0;
  // The bus count is one past the highest channel, capped at 255 so it fits byte 0. Units on
  // channels 0 and 2 give 3 buses, the middle one empty. A unit on a channel above 254 matches no
  // bus and is left out.
  for (const HostUnit& u : units) buses = std::max(buses, std::min<uint32_t>(u.channel, 254) + 1);
  std::vector<uint8_t> b(kInquiryDataSize, 0);
  b[0] = static_cast<uint8_t>(buses);
  // Inquiry records start after the 4-byte header and the bus records, rounded up to 8: three
  // buses give 28, rounded to 32.
  size_t at = (4 + 8 * size_t{buses} + 7) & ~size_t{7};
  for (uint32_t bus = 0; bus < buses; ++bus) {
    // Each bus record holds its unit count in byte 0 and the offset of its first inquiry record at
    // bytes 4-7.
    uint8_t* record = &b[4 + 8 * bus];
    size_t previousNext = 0;
    for (const HostUnit& u : units) {
      if (u.channel != bus) continue;
      const size_t size = 12 + u.inquiry.size();
      // A unit that does not fit ends this bus, but later buses are still tried and may place
      // smaller records.
      if (at + size > b.size()) break;
      b[at] = static_cast<uint8_t>(u.channel);
      b[at + 1] = static_cast<uint8_t>(u.target);
      b[at + 2] = static_cast<uint8_t>(u.lun);
      b[at + 3] = u.claimed ? 1 : 0;
      fqx::PutU32(&b[at + 4], static_cast<uint32_t>(u.inquiry.size()));
      std::memcpy(&b[at + 12], u.inquiry.data(), u.inquiry.size());
      // The first unit's offset goes into the bus record, and later ones into the previous unit's
      // next-offset field at bytes 8-11. The last unit keeps 0 there from the zeroed buffer, which
      // ends the chain.
      if (previousNext == 0) {
        fqx::PutU32(record + 4, static_cast<uint32_t>(at));
      } else {
        fqx::PutU32(&b[previousNext], static_cast<uint32_t>(at));
      }
      ++record[0];
      previousNext = at + 8;
      // Example: a 36-byte inquiry at offset 32 takes 48 bytes, so the next record starts at 80.
      at = (at + size + 7) & ~size_t{7};
    }
  }
  // Rounding can push at past the buffer end, hence the clamp.
  const size_t used = std::min(at, b.size());
  if (outSize < used) return false;
  std::memcpy(out, b.data(), used);
  *returned = static_cast<uint32_t>(used);
  return true;
}

}  // namespace

int DeviceHandle::Open(const std::wstring& path, uint32_t flags) {
  // A handle that is already open must be closed first.
  if (m_backend) return -1;
  m_path = path;
  m_flags = flags;
  m_failure = OpenFailure{};
  m_backend = GetDeviceOpener().Open(platform::EncodeOsName(path), (flags & DEVICE_OPEN_WRITE) != 0, &m_failure);
  if (!m_backend) {
    // A failed open leaves its reason in m_failure.
    m_kind = DEVICE_PATH_OTHER;
    return -1;
  }
  m_facts = m_backend->Facts();
  m_kind = m_facts.kind;
  m_position = 0;
  return 0;
}

int DeviceHandle::Control(DeviceRequest request, void* out, size_t outSize, uint32_t* returned) {
  uint32_t local = 0;
  if (returned == nullptr) returned = &local;
  *returned = 0;
  // A missing backend or output buffer counts as failure, with nothing returned.
  if (!m_backend || out == nullptr) return 0;
  const BlockFacts& f = m_facts;
  switch (request) {
    case DeviceRequest::IOCTL_SCSI_GET_ADDRESS: {
      if (!f.haveAddress) return 0;
      // Length byte 8, then port, path, target and LUN, each truncated to one byte.
      const uint8_t a[8] = {8, 0, 0, 0, static_cast<uint8_t>(f.host), static_cast<uint8_t>(f.channel),
                            static_cast<uint8_t>(f.target), static_cast<uint8_t>(f.lun)};
      return Give(a, sizeof a, out, outSize, returned);
    }
    case DeviceRequest::IOCTL_SCSI_GET_INQUIRY_DATA:
      return InquiryData(*m_backend, out, outSize, returned);
    case DeviceRequest::IOCTL_SCSI_GET_CAPABILITIES: {
      if (!f.haveCapabilities) return 0;
      uint8_t c[24] = {};
      // Length 24, then maximum transfer, maximum segments, a zero field at 12, the alignment mask
      // and the tagged-queuing flag at byte 20.
      fqx::PutU32(c, 24);
      fqx::PutU32(c + 4, f.maxTransferBytes);
      fqx::PutU32(c + 8, f.maxSegments);
      fqx::PutU32(c + 16, f.alignmentMask);
      c[20] = f.taggedQueuing ? 1 : 0;
      return Give(c, sizeof c, out, outSize, returned);
    }
    case DeviceRequest::IOCTL_DISK_GET_DRIVE_GEOMETRY:
    case DeviceRequest::IOCTL_STORAGE_GET_MEDIA_TYPES:
    case DeviceRequest::IOCTL_CDROM_GET_DRIVE_GEOMETRY:
      // The media-type request gets the same geometry record.
      return Geometry(f, out, outSize, returned);
    case DeviceRequest::IOCTL_DISK_GET_PARTITION_INFO: {
      if (!f.haveSize || f.sectorSize == 0) return 0;
      uint8_t p[32] = {};
      if (f.havePartition) {
        fqx::PutU64(p, f.partitionStart);
        fqx::PutU64(p + 8, f.byteSize);
        // Hidden sectors are those before the partition: a start of 1,048,576 with 512-byte
        // sectors gives 2048.
        fqx::PutU32(p + 16, static_cast<uint32_t>(f.partitionStart / f.sectorSize));
        fqx::PutU32(p + 20, f.partitionNumber);
        p[24] = f.partitionType;
        p[26] = 1;  // recognised
      } else {
        fqx::PutU64(p + 8, f.byteSize);  // a whole disk is its partition 0
      }
      return Give(p, sizeof p, out, outSize, returned);
    }
    case DeviceRequest::IOCTL_DISK_GET_LENGTH_INFO: {
      if (!f.haveSize) return 0;
      uint8_t l[8];
      fqx::PutU64(l, f.byteSize);
      return Give(l, sizeof l, out, outSize, returned);
    }
    case DeviceRequest::IOCTL_CDROM_READ_TOC: {
      if (outSize < kTocSize) return 0;
      // READ TOC/PMA/ATIP with byte 1 set to 0x02 to ask for MSF addresses. The allocation length
      // in bytes 7-8 is kTocSize, matching the size checked above.
      const uint8_t cdb[10] = {0x43, 0x02, 0, 0, 0, 0, 0, kTocSize >> 8, kTocSize & 0xFF, 0};
      std::memset(out, 0, kTocSize);
      ScsiRequest r{cdb, sizeof cdb, ScsiDirection::kFromDevice, static_cast<uint8_t*>(out), kTocSize, 30000};
      ScsiResult result;
      // Any status other than GOOD fails the request, and *returned stays 0.
      if (!m_backend->ScsiCommand(r, &result) || result.status != kScsiStatusGood) return 0;
      *returned = static_cast<uint32_t>(result.transferred);
      return 1;
    }
    case DeviceRequest::SMART_GET_VERSION: {
      // Made up: version 1.1 with the SMART commands, when the device
      // answers ATA IDENTIFY at all. ATA data comes through SAT here, from
      // a disk on a SATA or USB port, so no IDE position is set in the
      // device map.
      uint8_t identify[512];
      if (!m_backend->AtaRead(AtaReadKind::kIdentify, identify)) return 0;
      // Bytes 4-7 hold the capability bits, and the rest of the 24 bytes stays zero.
      uint8_t v[24] = {1, 1, 0, 0x00};
      fqx::PutU32(v + 4, 0x7);
      return Give(v, sizeof v, out, outSize, returned);
    }
  }
  return 0;
}

int DeviceHandle::Seek(int64_t* position) {
  // Negative positions are refused; a position past the end is accepted and left to ReadAt.
  if (!m_backend || position == nullptr || *position < 0) return -1;
  m_position = static_cast<uint64_t>(*position);
  return 0;
}

int64_t DeviceHandle::Read(void* buffer, size_t size) {
  if (!m_backend) return -1;
  const int64_t got = m_backend->ReadAt(m_position, buffer, size);
  // The position advances only by bytes actually read, so a failed read leaves it unchanged.
  if (got > 0) m_position += static_cast<uint64_t>(got);
  return got;
}

void DeviceHandle::CloseHandles() {
  // Releasing the backend lets Open be called again. The cached facts and failure stay until then.
  m_backend.reset();
}

void DeviceHandle::Close() {
  CloseHandles();
  m_path.clear();
}

}  // namespace libfqx_devctl
