// The SCSI and MMC commands the device query sends, the list of units a
// SCSI host reports, the capacity record and the ATA reads.
//
// Every command clears its data buffer first and sends one CDB through the
// device's backend. A command the device answers with CHECK CONDITION and
// a unit attention (additional sense code 0x28, or 0x23) is sent again at
// once, at most kMaxUnitAttentionRepeats times. Multi-byte CDB fields are
// big-endian; byte 1 carries lun << 5. One thread at a time per device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "libfqx/devctl/fqx_device_handle.h"

namespace libfqx_devctl {

inline constexpr uint32_t kScsiTimeoutMs = 30000;  // long enough for a disc to spin up
inline constexpr int kMaxUnitAttentionRepeats = 3;

struct ScsiCommandContext {
  DeviceHandle* device = nullptr;
  uint32_t timeout = kScsiTimeoutMs;  // milliseconds
  uint32_t maxCdbLength = 12;         // 16: READ and READ CAPACITY use their 16-byte forms
  uint32_t keepLastLba = 0;           // 0: READ CAPACITY turns the last address into a count
  size_t transferred = 0;             // out: the bytes the last command transferred
};

// One logical unit as its host reports it, or as a direct INQUIRY found it.
struct ScsiInquiryEntry {
  uint32_t pathId = 0;
  uint32_t targetId = 0;
  uint32_t lun = 0;
  uint32_t claimed = 0;
  uint32_t inquiryLength = 0;
  std::vector<uint8_t> inquiryData;
  uint32_t probed = 0;
};

struct ScsiBusEntry {
  uint32_t entryCount = 0;
  uint32_t initiatorBusId = 0;
  std::vector<ScsiInquiryEntry> entries;
};

struct ScsiInquiryList {
  uint32_t busCount = 0;
  std::vector<ScsiBusEntry> buses;
};

// READ CAPACITY (16) parameter data, big-endian: bytes 0-7 the block count,
// 8-11 the block length, the rest as the device sent it (zero after the
// 10-byte form).
using CapacityRecord = std::array<uint8_t, 32>;

// 0 on success (ScsiRead: the byte count), -1 on failure.
int ScsiInquiry(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun, uint8_t* out,
                int page, uint32_t length);
int ScsiTestUnitReady(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun);
int ScsiModeSense(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun, uint8_t* out,
                  uint32_t length);
// A 10-byte answer whose last address is 0xFFFFFFFF is left as it is: the
// count does not fit, ReadCapacityInto goes on with the 16-byte form.
int ScsiReadCapacity(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun, uint8_t* out,
                     uint32_t length);
// READ (10) only when the address fits 32 bits and the count 16; else READ
// (16) when the context allows 16-byte CDBs, else -1 with nothing sent.
int64_t ScsiRead(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun, uint64_t lba,
                 uint32_t blocks, uint32_t bytes, uint8_t* out);
int ScsiReadDefectData(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun, uint8_t* out,
                       uint32_t which);  // 4096 bytes
int ScsiGetConfiguration(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun,
                         uint8_t* out);  // 4096 bytes
int ScsiReadDvdStructure(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun, uint8_t* out,
                         uint32_t length, uint32_t address, uint32_t format);
int ScsiReadToc(ScsiCommandContext& ctx, uint32_t pathId, uint32_t targetId, uint32_t lun,
                uint8_t* out);  // 804 bytes

// The units of the device's host; null when it reports none.
std::unique_ptr<ScsiInquiryList> GetScsiInquiryList(ScsiCommandContext& ctx);
// Parses SCSI_ADAPTER_BUS_INFO bytes. Every offset is checked against
// `size`, each bus's chain stops at an offset it has seen and after
// kMaxInquiryRecords records. Null when there is no bus.
inline constexpr size_t kMaxInquiryRecords = 256;
std::unique_ptr<ScsiInquiryList> ParseScsiInquiryList(const uint8_t* data, size_t size);

void MakeProbedInquiryEntry(uint32_t pathId, uint32_t targetId, uint32_t lun, const uint8_t* inquiry40,
                            ScsiInquiryEntry* entry);

// READ CAPACITY into `*slot` (allocated when null). On failure the slot is
// freed and both outputs are zero.
int ReadCapacityInto(const ScsiInquiryEntry& entry, std::unique_ptr<CapacityRecord>* slot,
                     ScsiCommandContext& ctx, uint64_t* blockCount, uint32_t* blockLength);
uint64_t GetCapacityBlockCount(const CapacityRecord& record);
uint32_t GetCapacityBlockLength(const CapacityRecord& record);

// 512 bytes of the opened device's ATA data; `out` is left as it was on
// failure.
int AtaIdentify(DeviceHandle& device, uint8_t* out);
int AtaSmartReadValues(DeviceHandle& device, uint8_t* out);
int AtaSmartReadThresholds(DeviceHandle& device, uint8_t* out);

}  // namespace libfqx_devctl
