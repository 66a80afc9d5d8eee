/*
 * Builds SCSI command blocks for inquiry, readiness, mode sense, capacity, reads, defect data,
 * configuration, DVD structure and table of contents, and sends each through the backend held in a
 * ScsiCommandContext. Every command goes through Send, which ORs the logical unit into byte 1,
 * zeroes the output buffer, records the received byte count in ctx.transferred, and repeats the
 * command while the device answers with a unit attention. Capacity replies are turned from a last
 * block address into a block count unless keepLastLba is set. The file also parses the inquiry
 * list returned by a device control call, and passes ATA identify and SMART reads to the backend.
 */
#include "libfqx/devctl/fqx_scsi_commands.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "libfqx/io/fqx_big_endian.h"
#include "libfqx/io/fqx_little_endian.h"

namespace libfqx_devctl {
namespace {

using fqx::GetUBe;
using fqx::PutUBe;

// True only for CHECK CONDITION sense data whose byte 7 reports at least 10 more bytes, so that
// byte 12 exists, and whose byte 12 holds one of the two codes Send retries on.
bool IsUnitAttention(const ScsiResult& r) {
  return r.status == kScsiStatusCheckCondition && r.sense[7] >= 10 &&
         (r.sense[12] == 0x23 || r.sense[12] == 0x28);
}

// Sends `cdb`; data comes into `out` (cleared first). 0 or -1.
int Send(ScsiCommandContext& ctx, uint8_t* cdb, size_t cdbLength, uint32_t lun, uint8_t* out, size_t length) {
  // Cleared first so that every failure path, including a missing backend, reports zero bytes.
  ctx.transferred = 0;
  if (ctx.device == nullptr || ctx.device->Backend() == nullptr) return -1;
  // Only the low three bits of lun survive the cast into the top of byte 1. Bits already set
  // there, such as INQUIRY's bit 0, are kept.
  cdb[1] |= static_cast<uint8_t>(lun << 5);
  if (out && length) std::memset(out, 0, length);
  // With no buffer or zero length, the request has no data direction and a data length of 0.
  ScsiRequest request{cdb, cdbLength, out && length ? ScsiDirection::kFromDevice : ScsiDirection::kNone, out,
                      out ? length : 0, ctx.timeout};
  for (int attempt = 0;; ++attempt) {
    ScsiResult result;
    if (!ctx.device->Backend()->ScsiCommand(request, &result)) return -1;
    if (result.status == kScsiStatusGood) {
      ctx.transferred = std::min(result.transferred, length);
      return 0;
    }
    // Any status other than good that is not a unit attention fails at once. A unit attention is
    // retried, so the command is sent at most kMaxUnitAttentionRepeats + 1 times.
    if (!IsUnitAttention(result) || attempt >= kMaxUnitAttentionRepeats) return -1;
    // Re-zeroed so that a retry starts from a blank buffer, with no bytes left from the failed
    // attempt.
    if (out && length) std::memset(out, 0, length);
  }
}

// Adds one to the big-endian number of `bytes` bytes, carrying.
void Increment(uint8_t* p, int bytes) {
  // Starts at the last, least significant byte; only a byte that wraps to 0 carries on. For
  // example, 00 00 00 FF becomes 00 00 01 00.
  for (int i = bytes - 1; i >= 0; --i) {
    if (++p[i] != 0) break;
  }
}

}  // namespace

// The unnamed parameters are ignored. A negative page asks for standard data; otherwise bit 0 of
// byte 1 is set and byte 2 carries the page.
int ScsiInquiry(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun, uint8_t* out, int page,
                uint32_t length) {
  uint8_t cdb[6] = {0x12};
  if (page >= 0) {
    cdb[1] = 0x01;
    cdb[2] = static_cast<uint8_t>(page);
  }
  // Byte 4 holds at most 255, but Send still clears and offers the full length.
  cdb[4] = static_cast<uint8_t>(std::min<uint32_t>(length, 255));
  return Send(ctx, cdb, sizeof cdb, lun, out, length);
}

int ScsiTestUnitReady(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun) {
  uint8_t cdb[6] = {0x00};
  return Send(ctx, cdb, sizeof cdb, lun, nullptr, 0);
}

// Lengths under 256 fit the six-byte form's one-byte allocation length. Longer ones use the
// ten-byte form with a two-byte length capped at 65535.
int ScsiModeSense(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun, uint8_t* out, uint32_t length) {
  if (length < 256) {
    uint8_t cdb[6] = {0x1A, 0, 0x3F, 0, static_cast<uint8_t>(length)};
    return Send(ctx, cdb, sizeof cdb, lun, out, length);
  }
  uint8_t cdb[10] = {0x5A, 0, 0x3F};
  PutUBe(cdb + 7, std::min<uint32_t>(length, 0xFFFF), 2);
  return Send(ctx, cdb, sizeof cdb, lun, out, length);
}

int ScsiReadCapacity(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun, uint8_t* out, uint32_t length) {
  // The ten-byte form returns 8 bytes: a 4-byte last block address, then a 4-byte block length.
  if (ctx.maxCdbLength < 16 || length < 32) {
    uint8_t cdb[10] = {0x25};
    if (Send(ctx, cdb, sizeof cdb, lun, out, std::min<uint32_t>(length, 8)) != 0) return -1;
    // Adding one turns the last address into a count, for example 0x000FFFFF into 0x00100000.
    // 0xFFFFFFFF is skipped because it means the address did not fit, and adding one would wrap it
    // to 0.
    if (!ctx.keepLastLba && length >= 4 && GetUBe(out, 4) != 0xFFFFFFFFu) Increment(out, 4);
    return 0;
  }
  // Byte 1 holds service action 0x10, the same value the simulated unit checks for. Bytes 10-13
  // carry the allocation length, and the first 8 reply bytes are the last address.
  uint8_t cdb[16] = {0x9E, 0x10};
  PutUBe(cdb + 10, length, 4);
  if (Send(ctx, cdb, sizeof cdb, lun, out, length) != 0) return -1;
  if (!ctx.keepLastLba) Increment(out, 8);
  return 0;
}

int64_t ScsiRead(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun, uint64_t lba, uint32_t blocks,
                 uint32_t bytes, uint8_t* out) {
  // The ten-byte form has room for a 4-byte address and a 2-byte block count.
  const bool fitsTen = lba <= 0xFFFFFFFFu && blocks <= 0xFFFFu;
  if (ctx.maxCdbLength >= 16) {
    uint8_t cdb[16] = {0x88};
    PutUBe(cdb + 2, lba, 8);
    PutUBe(cdb + 10, blocks, 4);
    // Success returns the requested byte count, not ctx.transferred, which may be smaller.
    return Send(ctx, cdb, sizeof cdb, lun, out, bytes) == 0 ? bytes : -1;
  }
  // Without 16-byte support, values too wide for the ten-byte fields fail instead of being
  // truncated.
  if (!fitsTen) return -1;
  uint8_t cdb[10] = {0x28};
  PutUBe(cdb + 2, lba, 4);
  PutUBe(cdb + 7, blocks, 2);
  return Send(ctx, cdb, sizeof cdb, lun, out, bytes) == 0 ? bytes : -1;
}

int ScsiReadDefectData(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun, uint8_t* out, uint32_t which) {
  // The low two bits of `which` times 8 land in bits 3-4 of byte 2; for example, 3 gives 0x18. The
  // reply is a fixed 4096 bytes, so `out` must hold that many.
  uint8_t cdb[10] = {0x37, 0, static_cast<uint8_t>((which & 3) * 8)};
  PutUBe(cdb + 7, 4096, 2);
  return Send(ctx, cdb, sizeof cdb, lun, out, 4096);
}

int ScsiGetConfiguration(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun, uint8_t* out) {
  uint8_t cdb[10] = {0x46};
  PutUBe(cdb + 7, 4096, 2);
  return Send(ctx, cdb, sizeof cdb, lun, out, 4096);
}

int ScsiReadDvdStructure(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun, uint8_t* out, uint32_t length,
                         uint32_t address, uint32_t format) {
  // The allocation length is capped at 65535 in bytes 8-9, while Send clears and receives into the
  // full length.
  uint8_t cdb[12] = {0xAD};
  PutUBe(cdb + 2, address, 4);
  cdb[7] = static_cast<uint8_t>(format);
  PutUBe(cdb + 8, std::min<uint32_t>(length, 0xFFFF), 2);
  return Send(ctx, cdb, sizeof cdb, lun, out, length);
}

int ScsiReadToc(ScsiCommandContext& ctx, uint32_t, uint32_t, uint32_t lun, uint8_t* out) {
  uint8_t cdb[10] = {0x43};
  PutUBe(cdb + 7, kTocSize, 2);
  return Send(ctx, cdb, sizeof cdb, lun, out, kTocSize);
}

// Byte 0 is the bus count, and 8-byte bus records follow from offset 4. In each, byte 1 is the
// initiator id and bytes 4-7 give the offset from the start of data to the first unit record. A
// unit record is a 12-byte header (path, target, lun, claimed, inquiry length, next offset)
// followed by the inquiry bytes. Fewer than 4 bytes or a zero bus count yields null.
std::unique_ptr<ScsiInquiryList> ParseScsiInquiryList(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 4 || data[0] == 0) return nullptr;
  auto list = std::make_unique<ScsiInquiryList>();
  list->busCount = data[0];
  // All busCount slots are made first, so a bus whose record lies past the data stays
  // default-filled.
  list->buses.resize(list->busCount);
  for (uint32_t bus = 0; bus < list->busCount; ++bus) {
    const size_t at = 4 + 8 * size_t{bus};
    if (at + 8 > size) break;  // the bus records themselves run past the data
    ScsiBusEntry& entry = list->buses[bus];
    entry.initiatorBusId = data[at + 1];
    // Offsets already seen end the chain, so a loop of next links stops instead of repeating.
    std::set<uint32_t> seen;
    for (uint32_t offset = fqx::GetU32(data + at + 4); offset != 0;) {
      if (offset > size || size - offset < 12 || !seen.insert(offset).second ||
          entry.entries.size() >= kMaxInquiryRecords) {
        break;
      }
      const uint8_t* r = data + offset;
      ScsiInquiryEntry unit;
      unit.pathId = r[0];
      unit.targetId = r[1];
      unit.lun = r[2];
      unit.claimed = r[3];
      const uint32_t length = fqx::GetU32(r + 4);
      // A declared inquiry length larger than the bytes left after the header is cut to what
      // remains.
      const size_t available = size - offset - 12;
      unit.inquiryLength = static_cast<uint32_t>(std::min<size_t>(length, available));
      unit.inquiryData.assign(r + 12, r + 12 + unit.inquiryLength);
      entry.entries.push_back(std::move(unit));
      offset = fqx::GetU32(r + 8);
    }
    entry.entryCount = static_cast<uint32_t>(entry.entries.size());
  }
  return list;
}

std::unique_ptr<ScsiInquiryList> GetScsiInquiryList(ScsiCommandContext& ctx) {
  if (ctx.device == nullptr) return nullptr;
  std::vector<uint8_t> buffer(kInquiryDataSize, 0);
  uint32_t returned = 0;
  if (!ctx.device->Control(DeviceRequest::IOCTL_SCSI_GET_INQUIRY_DATA, buffer.data(), buffer.size(), &returned) ||
      returned == 0) {
    return nullptr;
  }
  // `returned` is clamped to the buffer, so a larger reported size cannot make the parser read
  // past it.
  return ParseScsiInquiryList(buffer.data(), std::min<size_t>(returned, buffer.size()));
}

// Records a unit found by probing: unclaimed, marked probed, with exactly 40 inquiry bytes copied
// from inquiry40.
void MakeProbedInquiryEntry(uint32_t pathId, uint32_t targetId, uint32_t lun, const uint8_t* inquiry40,
                            ScsiInquiryEntry* entry) {
  entry->pathId = pathId;
  entry->targetId = targetId;
  entry->lun = lun;
  entry->claimed = 0;
  entry->inquiryLength = 40;
  entry->inquiryData.assign(inquiry40, inquiry40 + 40);
  entry->probed = 1;
}

int ReadCapacityInto(const ScsiInquiryEntry& entry, std::unique_ptr<CapacityRecord>* slot,
                     ScsiCommandContext& ctx, uint64_t* blockCount, uint32_t* blockLength) {
  if (blockCount) *blockCount = 0;
  if (blockLength) *blockLength = 0;
  uint8_t data[32] = {};
  // The copy forces keepLastLba, so the raw last address comes back and the one increment happens
  // below, on the stored record.
  ScsiCommandContext raw = ctx;
  raw.keepLastLba = 1;
  bool ok = false;
  bool sixteen = ctx.maxCdbLength >= 16;
  if (!sixteen) {
    // The ten-byte form is tried first. An all-ones answer switches the copy to 16-byte blocks and
    // the read is repeated.
    ok = ScsiReadCapacity(raw, entry.pathId, entry.targetId, entry.lun, data, 8) == 0;
    // A last address of 0xFFFFFFFF means "too big for this form".
    if (ok && GetUBe(data, 4) == 0xFFFFFFFFu) {
      raw.maxCdbLength = 16;
      sixteen = true;
    }
  }
  if (sixteen) ok = ScsiReadCapacity(raw, entry.pathId, entry.targetId, entry.lun, data, 32) == 0;
  // Only the byte count is returned to the caller's context; the forced settings stay on the copy.
  ctx.transferred = raw.transferred;
  if (!ok) {
    // On failure, any record left in slot from an earlier call is freed.
    slot->reset();
    return -1;
  }
  if (!*slot) *slot = std::make_unique<CapacityRecord>();
  CapacityRecord& record = **slot;
  record.fill(0);
  if (sixteen) {
    std::memcpy(record.data(), data, 32);
    if (!ctx.keepLastLba) Increment(record.data(), 8);
  } else {
    // The ten-byte address goes to bytes 4-7 and its block length to bytes 8-11, matching the
    // 16-byte layout, so one 8-byte increment and the same getters serve both forms. For example,
    // address 0xFFFF with length 512 gives a count of 0x10000.
    std::memcpy(record.data() + 4, data, 8);
    if (!ctx.keepLastLba) Increment(record.data(), 8);
  }
  if (blockCount) *blockCount = GetCapacityBlockCount(record);
  if (blockLength) *blockLength = GetCapacityBlockLength(record);
  return 0;
}

uint64_t GetCapacityBlockCount(const CapacityRecord& record) { return GetUBe(record.data(), 8); }
uint32_t GetCapacityBlockLength(const CapacityRecord& record) {
  return static_cast<uint32_t>(GetUBe(record.data() + 8, 4));
}

namespace {
// `out` must hold 512 bytes and is written only when the backend read succeeds.
int Ata(DeviceHandle& device, AtaReadKind kind, uint8_t* out) {
  if (device.Backend() == nullptr) return -1;
  uint8_t data[512];
  if (!device.Backend()->AtaRead(kind, data)) return -1;
  std::memcpy(out, data, sizeof data);
  return 0;
}
}  // namespace

int AtaIdentify(DeviceHandle& device, uint8_t* out) { return Ata(device, AtaReadKind::kIdentify, out); }
int AtaSmartReadValues(DeviceHandle& device, uint8_t* out) { return Ata(device, AtaReadKind::kSmartValues, out); }
int AtaSmartReadThresholds(DeviceHandle& device, uint8_t* out) {
  return Ata(device, AtaReadKind::kSmartThresholds, out);
}

}  // namespace libfqx_devctl
