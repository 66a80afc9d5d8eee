/*
 * DeviceQuery opens a storage device node, works out which SCSI unit it addresses, and pushes a
 * stream of records about that unit to a receiver. Open finds the unit in one of three ways:
 * through the SCSI address ioctl, through the host's inquiry list, or through a direct inquiry.
 * Query enumerates the units again and runs RunTargetSequence for each unit that matches. That
 * sequence works out the sizes, reads the capacity and analyzes sector 0, then runs the SCSI and
 * ATA groups, and the receiver's WantsQuery gates each group. Bits in m_reported let SendOnce emit
 * each record kind at most once per unit, and every record points at the shared m_entry and
 * m_target.
 */
#include "libfqx/devctl/fqx_device_query.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "libfqx/io/fqx_little_endian.h"
#include "platform/codepage.h"

namespace libfqx_devctl {
namespace {

// Reads a big-endian 16-bit value, so the bytes {0x01, 0x02} give 258.
uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }

// Ignores byte 0 and reads bytes 1 to 3 as minutes, seconds and frames at 75 frames a second, so
// {0, 0, 2, 0} gives (0*60+2)*75+0 = 150.
uint32_t MsfFrames(const uint8_t* address) {
  return (uint32_t{address[1]} * 60 + address[2]) * 75 + address[3];
}

// The bytes of a disc's data tracks from its TOC (addresses as MSF).
uint64_t TocDataBytes(const uint8_t* toc, size_t size, uint32_t sectorSize) {
  // The first two bytes are the TOC's big-endian length; a length under 10 returns 0 without
  // reading any descriptor.
  const uint32_t length = Be16(toc);
  if (length < 10) return 0;
  uint64_t total = 0;
  // Descriptors are 8 bytes each, starting at offset 4, and a descriptor is used only if the next
  // descriptor's address also lies inside the buffer (at+16 <= size), because that address ends
  // its span; at most 100 descriptors are read.
  for (size_t at = 4, n = 0; at + 6 < length && n < 100 && at + 16 <= size; at += 8, ++n) {
    const uint8_t* d = toc + at;
    // A track number byte of 0xAA ends the scan, so nothing after it is counted.
    if (d[2] == 0xAA) break;
    // A descriptor counts only when byte 1 has both the 0x10 and the 0x04 bits set.
    if ((d[1] & 0x10) && (d[1] & 0x04)) {
      const uint32_t from = MsfFrames(d + 4), to = MsfFrames(d + 12);
      // The track's frames run from its own address to the next descriptor's address; for example,
      // 150 to 450 with 2048-byte sectors adds 300*2048 = 614,400 bytes, and a span that does not
      // increase adds nothing.
      if (to > from) total += uint64_t{to - from} * sectorSize;
    }
  }
  return total;
}

}  // namespace

DeviceQuery::DeviceQuery() = default;

DeviceQuery::~DeviceQuery() { Close(); }

// Clears everything an earlier Open left behind, including m_found, so that Open's unit search
// starts from nothing.
void DeviceQuery::DropDevice() {
  m_device.CloseHandles();
  m_target = DeviceTarget{};
  m_inquiryList.reset();
  m_selectedBus = nullptr;
  m_selectedEntry = nullptr;
  m_found = 0;
}

// The pointers into the inquiry list are cleared together with the list itself, so none of them is
// left pointing into freed entries; the destructor calls this too.
void DeviceQuery::Close() {
  m_target.entry = nullptr;
  m_target.capacity.reset();
  m_inquiryList.reset();
  m_selectedBus = nullptr;
  m_selectedEntry = nullptr;
  m_target.sizesKnown = 0;
  m_target.sectorSize = 0;
  m_target.sectorCount = 0;
  m_device.CloseHandles();
}

// Each command gets a fresh context, and callers read its transferred count right after the
// command they sent with it.
ScsiCommandContext DeviceQuery::Context() {
  ScsiCommandContext ctx;
  ctx.device = &m_device;
  ctx.timeout = kScsiTimeoutMs;
  ctx.maxCdbLength = m_maxCdbLength;
  return ctx;
}

// With no receiver, the record is dropped. The entry and target fields point at this object's own
// members, not at copies, so a receiver sees their state as it is at the moment of the call.
void DeviceQuery::Send(uint32_t kind, const void* data, size_t size, bool withEntry, bool withTarget) {
  if (m_receiver == nullptr) return;
  DeviceQueryRecord record;
  record.kind = kind;
  record.entry = withEntry ? &m_entry : nullptr;
  record.target = withTarget ? &m_target : nullptr;
  record.data = data;
  record.size = size;
  m_receiver->Receive(record);
}

// Each bit is set once and then blocks the kind; Query clears m_reported for each unit, and the
// bits in use are 0x01 device, 0x04 capacity, 0x08 geometry, 0x10 partition info, 0x20 length
// info, 0x40 sizes and 0x80 capabilities.
void DeviceQuery::SendOnce(uint32_t bit, uint32_t kind, const void* data, size_t size) {
  if (m_reported & bit) return;
  m_reported |= bit;
  Send(kind, data, size);
}

// With no receiver, every group counts as wanted.
bool DeviceQuery::Wants(uint32_t group) { return m_receiver == nullptr || m_receiver->WantsQuery(group); }

// Returns 0 when the device stays open and -1 when it does not. An empty path fails before
// anything is dropped, so the current device survives that case.
int DeviceQuery::Open(const DeviceEntry& entry) {
  if (entry.path.empty()) return -1;
  // Dropping the previous device first means a failed open leaves no stale state behind.
  DropDevice();
  uint32_t flags = DEVICE_OPEN_READ | DEVICE_OPEN_SHARE_READ | DEVICE_OPEN_SHARE_WRITE;
  if (m_overlapped) flags |= DEVICE_OPEN_OVERLAPPED;
  if (m_noBuffering) flags |= DEVICE_OPEN_NO_BUFFERING;
  // Read-only: the query sends nothing that writes.
  if (m_device.Open(entry.path, flags) != 0) {
    if (m_errorStream) std::fprintf(m_errorStream, "%s - Device open error!\n", platform::EncodeOsName(entry.path).c_str());
    return -1;
  }
  // The entry is the caller's from here on, so kind 0 shows its name.
  m_entry = entry;
  ScsiCommandContext ctx = Context();
  int32_t pathId = entry.pathId, targetId = entry.targetId, lun = entry.lun;
  // A negative id means that part of the address is unknown, so the device itself is asked for it.
  if (pathId < 0 || targetId < 0 || lun < 0) {
    uint8_t address[8] = {};
    if (m_device.Control(DeviceRequest::IOCTL_SCSI_GET_ADDRESS, address, sizeof address, nullptr)) {
      // Bytes 5, 6 and 7 of the address reply hold the path, target and lun.
      pathId = address[5];
      targetId = address[6];
      lun = address[7];
    } else {
      uint8_t inquiry[40];
      // With no address ioctl, the code probes unit 0-0-0 directly; success marks the unit found,
      // which skips the host list below.
      if (ScsiInquiry(ctx, 0, 0, 0, inquiry, -1, 40) != 0) {
        if (m_errorStream) std::fprintf(m_errorStream, "%s - Device error!\n", platform::EncodeOsName(entry.name).c_str());
        m_device.CloseHandles();
        return -1;
      }
      pathId = targetId = lun = 0;
      MakeProbedInquiryEntry(0, 0, 0, inquiry, &m_probedEntry);
      m_selectedEntry = &m_probedEntry;
      m_found = 1;
    }
  }
  if (!m_found) {
    m_inquiryList = GetScsiInquiryList(ctx);
    if (m_inquiryList) {
      // pathId indexes the buses directly, so an out-of-range bus closes the device. A bus with no
      // matching unit leaves m_found at 0.
      if (static_cast<uint32_t>(pathId) >= m_inquiryList->buses.size()) {
        m_device.CloseHandles();
        return -1;
      }
      m_selectedBus = &m_inquiryList->buses[pathId];
      for (const ScsiInquiryEntry& unit : m_selectedBus->entries) {
        if (unit.pathId == static_cast<uint32_t>(pathId) && unit.targetId == static_cast<uint32_t>(targetId) &&
            unit.lun == static_cast<uint32_t>(lun)) {
          m_selectedEntry = &unit;
          m_found = 1;
          break;
        }
      }
    } else {
      uint8_t inquiry[40];
      // This branch runs when no host list is available, and it sends an inquiry straight to the
      // resolved address.
      if (ScsiInquiry(ctx, pathId, targetId, lun, inquiry, -1, 40) == 0) {
        MakeProbedInquiryEntry(pathId, targetId, lun, inquiry, &m_probedEntry);
        m_selectedEntry = &m_probedEntry;
        m_found = 1;
      } else if (!m_readThroughScsi) {
        m_device.CloseHandles();
        return -1;
      }
    }
  }
  if (m_found) {
    m_target.entry = m_selectedEntry;
    // Marks the device record as already reported, matching the Send that follows.
    m_reported = 0x01;
    Send(DQ_DEVICE);
  } else if (!m_readThroughScsi) {
    m_device.CloseHandles();
    return -1;
  }
  return 0;
}

int DeviceQuery::Query() {
  // Needs both a receiver and an open device, since the query exists only to send records.
  if (m_receiver == nullptr || !m_device.IsOpen()) return -1;
  ScsiCommandContext ctx = Context();
  // Commands reach only the opened node's own unit here, a port node's
  // too, so every other unit of its host would show that unit's answers.
  uint8_t address[8] = {};
  // When the address is known, only the unit with that path, target and lun is reported from the
  // list.
  const bool haveAddress =
      m_device.Control(DeviceRequest::IOCTL_SCSI_GET_ADDRESS, address, sizeof address, nullptr) != 0;
  // Clears the target first so that nothing points into an earlier list or carries old sizes.
  m_target.entry = nullptr;
  m_target.capacity.reset();
  m_target.sizesKnown = 0;
  // The list is local to this call, so m_target.entry must be set back to null before the list is
  // freed when the call returns.
  std::unique_ptr<ScsiInquiryList> list = GetScsiInquiryList(ctx);
  if (list) {
    for (const ScsiBusEntry& bus : list->buses) {
      for (const ScsiInquiryEntry& unit : bus.entries) {
        if (haveAddress && !(unit.pathId == address[5] && unit.targetId == address[6] && unit.lun == address[7])) {
          continue;
        }
        m_target.entry = &unit;
        m_target.capacity.reset();
        // Each unit gets its own sizes.
        m_target.sizesKnown = 0;
        // Clearing the bits for each unit lets every unit's records go out again.
        m_reported = 0;
        SendOnce(0x01, DQ_DEVICE);
        RunTargetSequence();
      }
    }
    m_target.entry = nullptr;
    return 0;
  }
  // Without a host list, the code uses the ioctl address if there is one, and otherwise uses
  // 0-0-0.
  const uint32_t p = haveAddress ? address[5] : 0, t = haveAddress ? address[6] : 0,
                 l = haveAddress ? address[7] : 0;
  uint8_t inquiry[40];
  if (ScsiInquiry(ctx, p, t, l, inquiry, -1, 40) == 0) {
    MakeProbedInquiryEntry(p, t, l, inquiry, &m_probedEntry);
    m_target.entry = &m_probedEntry;
  } else if (!m_readThroughScsi) {
    return -1;
  }
  m_reported = 0;
  // The unit is named here too: without a host list this is the only
  // record of it a receiver attached after the open would get.
  if (m_target.entry) SendOnce(0x01, DQ_DEVICE);
  RunTargetSequence();
  return 0;
}

// Works out the sector size and count once per unit and caches them behind sizesKnown. It gathers
// candidate values from several sources: L and K are the block length and byte total from read
// capacity, G is the geometry's bytes per sector, P is the partition or length-info byte count, T
// is the TOC's data bytes, and H is the hidden sectors.
int DeviceQuery::ComputeSizes() {
  if (m_target.sizesKnown) return 0;
  if (!m_device.IsOpen()) return -1;
  ScsiCommandContext ctx = Context();
  uint64_t L = 0, K = 0, G = 0, P = 0, T = 0;
  uint32_t H = 0;
  if (m_target.entry) {
    uint64_t count = 0;
    uint32_t length = 0;
    // ReadCapacityInto also stores its result in m_target.capacity.
    if (ReadCapacityInto(*m_target.entry, &m_target.capacity, ctx, &count, &length) == 0) {
      L = length;
      K = L * count;
    }
  }
  uint8_t geometry[24];
  // The first of these three ioctls that succeeds gives G, read from offset 20 of its 24-byte
  // reply.
  for (DeviceRequest r : {DeviceRequest::IOCTL_DISK_GET_DRIVE_GEOMETRY, DeviceRequest::IOCTL_STORAGE_GET_MEDIA_TYPES,
                          DeviceRequest::IOCTL_CDROM_GET_DRIVE_GEOMETRY}) {
    if (m_device.Control(r, geometry, sizeof geometry, nullptr)) {
      G = fqx::GetU32(geometry + 20);
      break;
    }
  }
  uint8_t partition[32];
  // The partition reply holds its length at offset 8 and its hidden sectors at offset 16; a length
  // that is not positive is ignored.
  if (m_device.Control(DeviceRequest::IOCTL_DISK_GET_PARTITION_INFO, partition, sizeof partition, nullptr)) {
    const int64_t length = static_cast<int64_t>(fqx::GetU64(partition + 8));
    if (length > 0) P = static_cast<uint64_t>(length);
    H = fqx::GetU32(partition + 16);
  }
  uint8_t lengthInfo[8];
  // A positive length-info value replaces the partition length.
  if (m_device.Control(DeviceRequest::IOCTL_DISK_GET_LENGTH_INFO, lengthInfo, sizeof lengthInfo, nullptr)) {
    const int64_t length = static_cast<int64_t>(fqx::GetU64(lengthInfo));
    if (length > 0) P = static_cast<uint64_t>(length);
  }
  std::vector<uint8_t> toc(kTocSize, 0);
  uint32_t got = 0;
  if (m_device.Control(DeviceRequest::IOCTL_CDROM_READ_TOC, toc.data(), toc.size(), &got)) {
    // The TOC spans are scaled by L, else by G, else by 2048.
    T = TocDataBytes(toc.data(), toc.size(), L ? static_cast<uint32_t>(L) : G ? static_cast<uint32_t>(G) : 2048);
  }
  // If no source gives a byte total, the call fails and sizes stay unknown, so the next call tries
  // again.
  if (P == 0 && T == 0 && K == 0) return -1;
  uint64_t size = 0, count = 0;
  const DevicePathKind kind = m_device.Kind();
  // The device kind picks the sources. For example, a volume outside read-through mode with P =
  // 1,048,576,000 and G = 512 gets a count of 2,048,000.
  if (kind == DEVICE_PATH_SCSI_PORT && L > 0) {
    size = L;
    count = K / L;
  } else if (kind == DEVICE_PATH_VOLUME && !m_readThroughScsi && P > 0 && G > 0) {
    size = G;
    count = P / G;
  } else if (kind == DEVICE_PATH_PHYSICAL_DRIVE && m_readThroughScsi && L > 0) {
    size = L;
    count = K / L;
  } else {
    // The fallback size is L in read-through mode, else G, else L. The fallback total is K in
    // read-through mode, else P, then T, then K. For example, with G = 0, L = 2048, P = 0 and T =
    // 614,400, the count is 300.
    size = m_readThroughScsi && L > 0 ? L : G > 0 ? G : L;
    if (size == 0) return -1;
    const uint64_t total = m_readThroughScsi && K > 0 ? K : P > 0 ? P : T > 0 ? T : K;
    if (total == 0) return -1;
    count = total / size;
  }
  // The size must fit the 32-bit sectorSize field.
  if (size == 0 || size > UINT32_MAX) return -1;
  m_target.sectorSize = static_cast<uint32_t>(size);
  m_target.hiddenSectors = H;
  m_target.firstSector = 0;
  m_target.sectorCount = count;
  m_target.sizesKnown = 1;
  // Sends the sizes record once per unit, after every size field has been set.
  SendOnce(0x40, DQ_SIZES);
  return 0;
}

// Returns the byte count or result of the read, or -1. In read-through mode it sends a SCSI read
// of one block at the given sector; otherwise it seeks to sector*sectorSize and reads bytes into
// buffer.
int64_t DeviceQuery::ReadSector(uint64_t sector, uint32_t bytes, uint8_t* buffer) {
  if (m_readThroughScsi) {
    if (m_target.entry == nullptr) return -1;
    ScsiCommandContext ctx = Context();
    return ScsiRead(ctx, m_target.entry->pathId, m_target.entry->targetId, m_target.entry->lun, sector, 1, bytes,
                    buffer);
  }
  if (ComputeSizes() != 0) return -1;
  // Rejects any sector whose byte offset would overflow; with 512-byte sectors, that is any sector
  // above UINT64_MAX/512.
  if (m_target.sectorSize && sector > UINT64_MAX / m_target.sectorSize) return -1;
  int64_t position = static_cast<int64_t>(sector * m_target.sectorSize);
  // The offset must also fit a non-negative int64 before the seek.
  if (position < 0 || m_device.Seek(&position) != 0) return -1;
  return m_device.Read(buffer, bytes);
}

// Sizes come first so that later records, sector 0 analysis among them, carry a sector size and
// count; a failure there does not stop the sequence.
void DeviceQuery::RunTargetSequence() {
  if (m_target.entry == nullptr && !m_readThroughScsi) return;
  ComputeSizes();
  if (m_target.entry) {
    ScsiCommandContext ctx = Context();
    if (ReadCapacityInto(*m_target.entry, &m_target.capacity, ctx, nullptr, nullptr) == 0) {
      SendOnce(0x04, DQ_CAPACITY);
    }
  }
  const DevicePathKind kind = m_device.Kind();
  // Sector 0 is analyzed only for physical drives and volumes, and in read-through mode only once
  // the capacity has been read.
  if (Wants(DQ_QUERY_PARTITIONS) && (m_target.capacity || !m_readThroughScsi) &&
      (kind == DEVICE_PATH_PHYSICAL_DRIVE || kind == DEVICE_PATH_VOLUME)) {
    AnalyzeSector0();
  }
  if (Wants(DQ_QUERY_SCSI_DETAILS)) QueryScsiDetails();
  if (Wants(DQ_QUERY_ATA)) QueryAta();
}

// The ioctl replies are forwarded raw, each at most once per unit. The capabilities reply is sent
// only if its first 32-bit field is at least 24.
void DeviceQuery::QueryScsiDetails() {
  if (m_target.entry == nullptr) return;
  uint8_t buffer[32];
  uint32_t got = 0;
  if (m_device.Control(DeviceRequest::IOCTL_SCSI_GET_CAPABILITIES, buffer, 24, &got) && fqx::GetU32(buffer) >= 24) {
    SendOnce(0x80, DQ_SCSI_CAPABILITIES, buffer, 24);
  }
  if (m_device.Control(DeviceRequest::IOCTL_DISK_GET_LENGTH_INFO, buffer, 8, &got)) {
    SendOnce(0x20, DQ_LENGTH_INFO, buffer, 8);
  }
  if (m_device.Control(DeviceRequest::IOCTL_DISK_GET_DRIVE_GEOMETRY, buffer, 24, &got)) {
    SendOnce(0x08, DQ_DRIVE_GEOMETRY, buffer, 24);
  }
  if (m_device.Control(DeviceRequest::IOCTL_DISK_GET_PARTITION_INFO, buffer, 32, &got)) {
    SendOnce(0x10, DQ_PARTITION_INFO, buffer, 32);
  }
  // Every group after this point depends on DQ_QUERY_AFTER_UNIT_READY.
  if (!Wants(DQ_QUERY_AFTER_UNIT_READY)) return;
  ScsiCommandContext ctx = Context();
  const ScsiInquiryEntry& e = *m_target.entry;
  const bool ready = ScsiTestUnitReady(ctx, e.pathId, e.targetId, e.lun) == 0;
  if (ready) Send(DQ_UNIT_READY);
  // A probed unit that is not ready stops here, while a unit from the host list goes on either
  // way.
  if (e.probed && !ready) return;
  if (Wants(DQ_QUERY_VPD_PAGES)) QueryVpdPages();
  if (Wants(DQ_QUERY_MODE_PAGES)) QueryModePages();
  if (Wants(DQ_QUERY_DEFECT_LISTS)) QueryDefectLists();
  if (Wants(DQ_QUERY_CONFIGURATION)) QueryConfiguration();
  if (Wants(DQ_QUERY_DVD_STRUCTURES)) QueryDvdStructures();
}

void DeviceQuery::QueryVpdPages() {
  ScsiCommandContext ctx = Context();
  const ScsiInquiryEntry& e = *m_target.entry;
  uint8_t list[255];
  // Page 0 lists the supported pages. The reply must echo page code 0 in byte 1 and list at least
  // one page in byte 3.
  if (ScsiInquiry(ctx, e.pathId, e.targetId, e.lun, list, 0, sizeof list) != 0 || list[1] != 0 || list[3] == 0) {
    return;
  }
  Send(DQ_VPD_PAGE_LIST, list, std::min(ctx.transferred, sizeof list));
  // Seeding the set with 0 keeps page 0 from being fetched a second time. Pages are deduplicated
  // by the code the device returns, and a failed inquiry ends the whole loop.
  std::set<uint8_t> seen = {0};
  const size_t end = std::min<size_t>(4 + list[3], sizeof list);
  for (size_t i = 4; i < end; ++i) {
    const uint8_t code = list[i];
    if (seen.count(code)) continue;
    uint8_t page[255];
    if (ScsiInquiry(ctx, e.pathId, e.targetId, e.lun, page, code, sizeof page) != 0) break;
    const uint8_t returned = page[1];
    const uint32_t length = page[3];
    if (length == 0 || seen.count(returned)) continue;
    seen.insert(returned);
    VpdPageData data{returned, length, page + 4};
    // Only bytes that were actually transferred are sent; for example, 40 bytes transferred
    // against a length of 60 gives 36.
    const size_t valid = std::min<size_t>({ctx.transferred > 4 ? ctx.transferred - 4 : 0, length, sizeof page - 4});
    Send(DQ_VPD_PAGE, &data, valid);
  }
}

void DeviceQuery::QueryModePages() {
  ScsiCommandContext ctx = Context();
  const ScsiInquiryEntry& e = *m_target.entry;
  std::vector<uint8_t> data(4096, 0);
  // The first request uses a 255-byte allocation, unless m_modeSenseCdb is 10. Byte 0 of its
  // header is the data length and byte 3 is the block descriptor length.
  if (m_modeSenseCdb != 10 && ScsiModeSense(ctx, e.pathId, e.targetId, e.lun, data.data(), 255) == 0) {
    const size_t bd = data[3];
    // A short reply (data[0] < 7) is accepted as it is. Otherwise the two bytes just past the
    // header and descriptors must not both be zero; with bd = 8, those are data[12] and data[13].
    const bool pagesThere = data[0] < 7 || (4 + bd + 1 < 255 && (data[4 + bd] != 0 || data[5 + bd] != 0));
    if (pagesThere) {
      ModeSenseData mode{6, data.data(), data[0], data[3]};
      if (mode.length > 0) Send(DQ_MODE_SENSE, &mode, std::min<size_t>(ctx.transferred, 255));
      return;
    }
  }
  // The second request uses 4096 bytes and reads its header as big-endian 16-bit fields: the
  // length at 0 and the descriptor length at 6. The 6 or 10 tag tells the receiver which header
  // layout applies.
  if (ScsiModeSense(ctx, e.pathId, e.targetId, e.lun, data.data(), 4096) != 0) return;
  ModeSenseData mode{10, data.data(), Be16(data.data()), Be16(data.data() + 6)};
  if (mode.length > 0 && mode.length <= 4096) Send(DQ_MODE_SENSE, &mode, ctx.transferred);
}

void DeviceQuery::QueryDefectLists() {
  ScsiCommandContext ctx = Context();
  const ScsiInquiryEntry& e = *m_target.entry;
  std::vector<uint8_t> data(4096);
  // Asks for lists 1 and 2 in that order; the first failure ends both.
  for (uint32_t which : {1u, 2u}) {
    if (ScsiReadDefectData(ctx, e.pathId, e.targetId, e.lun, data.data(), which) != 0) return;
    Send(DQ_DEFECT_LIST, data.data(), ctx.transferred);
  }
}

void DeviceQuery::QueryConfiguration() {
  ScsiCommandContext ctx = Context();
  const ScsiInquiryEntry& e = *m_target.entry;
  std::vector<uint8_t> data(4096);
  if (ScsiGetConfiguration(ctx, e.pathId, e.targetId, e.lun, data.data()) == 0) {
    Send(DQ_CONFIGURATION, data.data(), ctx.transferred);
  }
}

void DeviceQuery::QueryDvdStructures() {
  ScsiCommandContext ctx = Context();
  const ScsiInquiryEntry& e = *m_target.entry;
  // The capacity is read here if no earlier step got it.
  if (!m_target.capacity) ReadCapacityInto(e, &m_target.capacity, ctx, nullptr, nullptr);
  std::vector<uint8_t> list(1028, 0);
  // Format 0xFF returns the list of structures. Its first two bytes give a length, and 4-byte
  // entries follow a 4-byte header.
  if (ScsiReadDvdStructure(ctx, e.pathId, e.targetId, e.lun, list.data(), 1028, 0, 0xFF) != 0) return;
  const size_t listValid = ctx.transferred;
  const uint32_t length = Be16(list.data());
  if (length >= 2) Send(DQ_DVD_STRUCTURE_LIST, list.data(), listValid);
  if (length < 2 + 4) return;
  // For example, a length of 34 gives (34-2)/4 = 8 entries; the loop also stops at the bytes that
  // were actually transferred.
  const size_t entries = (length - 2) / 4;
  std::vector<uint8_t> response(4096);
  for (size_t i = 0; i < entries && 4 + 4 * i + 4 <= std::min(listValid, list.size()); ++i) {
    const uint8_t* entry = list.data() + 4 + 4 * i;
    const uint32_t format = entry[0];
    if (format == 0xFF) continue;
    // Each entry's bytes 2 and 3 give that structure's length; adding 4 for the header and capping
    // at the buffer size gives the request length.
    const uint32_t want = std::min<uint32_t>(Be16(entry + 2) + 4, 4096);
    if (ScsiReadDvdStructure(ctx, e.pathId, e.targetId, e.lun, response.data(), want, 0, format) != 0) continue;
    DvdStructureData data{0, format, 0, want, response.data()};
    Send(DQ_DVD_STRUCTURE, &data, std::min<size_t>(ctx.transferred, want));
  }
}

// These records carry no entry or target, so receivers must not rely on either.
void DeviceQuery::QueryAta() {
  uint8_t version[24];
  if (m_device.Control(DeviceRequest::SMART_GET_VERSION, version, sizeof version, nullptr)) {
    Send(DQ_SMART_VERSION, version, sizeof version, false, false);
  }
  uint8_t identify[512];
  if (AtaIdentify(m_device, identify) == 0) Send(DQ_ATA_IDENTIFY, identify, sizeof identify, false, false);
  // The thresholds start zeroed, so a failed threshold read sends zeros alongside the values.
  uint8_t values[512], thresholds[512] = {};
  if (AtaSmartReadValues(m_device, values) == 0) {
    AtaSmartReadThresholds(m_device, thresholds);
    SmartAttributesData data{0, values, thresholds};
    Send(DQ_SMART_ATTRIBUTES, &data, sizeof values, false, false);
  }
}

// Opens and closes the path only to prove it can be opened; the entry is overwritten only when
// that succeeds.
bool MakeDriveEntry(DeviceEntry* entry, const std::wstring& path, const std::wstring& name) {
  DeviceHandle probe;
  if (probe.Open(path, DEVICE_OPEN_READ | DEVICE_OPEN_SHARE_READ | DEVICE_OPEN_SHARE_WRITE) != 0) return false;
  probe.Close();
  *entry = DeviceEntry{};
  entry->path = path;
  entry->name = name;
  return true;
}

}  // namespace libfqx_devctl
