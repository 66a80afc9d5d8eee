/*
 * Answers SCSI requests from a SimulatedUnitFacts description and a ByteReader.
 * AnswerSimulatedCommand dispatches on the first command byte, builds each reply in a local buffer
 * and copies it out through Give. READ commands go through Read, which checks the block range and
 * fills the caller's buffer from the reader. Failures come back as CHECK CONDITION with
 * fixed-format sense data, never as a failed send.
 */
#include "libfqx/devctl/fqx_simulated_scsi_unit.h"

#include <algorithm>
#include <cstring>

#include "libfqx/io/fqx_big_endian.h"

namespace libfqx_devctl {
namespace {

using fqx::GetUBe;
using fqx::PutUBe;

// Fills the field with spaces, then copies at most width characters, so longer text is cut and no
// terminator is written.
void PutPadded(uint8_t* out, const std::string& text, size_t width) {
  std::memset(out, ' ', width);
  std::memcpy(out, text.data(), std::min(width, text.size()));
}

// sysfs gives some units' vendor as the PCI vendor number ("0x1af4" for
// virtio), which is no name to show.
bool IsPciIdNumber(const std::string& text) {
  // Needs "0x" plus at least one more character, and every character after the prefix must be a
  // hex digit.
  if (text.size() < 3 || text.compare(0, 2, "0x") != 0) return false;
  return text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
}

// Copies only as much as the request's buffer holds and reports that as transferred. A zero-length
// buffer still gets good status.
void Give(const uint8_t* bytes, size_t size, const ScsiRequest& request, ScsiResult* result) {
  const size_t n = std::min(size, request.dataLength);
  if (n > 0) std::memcpy(request.data, bytes, n);
  result->status = kScsiStatusGood;
  result->transferred = n;
}

bool Read(const SimulatedUnitFacts& facts, const ByteReader& read, uint64_t lba, uint64_t blocks,
          const ScsiRequest& request, ScsiResult* result) {
  // Written as blocks > count - lba so that lba + blocks cannot overflow. An lba equal to the
  // count with zero blocks passes, and a sector size of 0 is refused.
  if (facts.sectorSize == 0 || lba > facts.sectorCount || blocks > facts.sectorCount - lba) {
    SetIllegalRequest(result, 0x21);  // logical block address out of range
    return true;
  }
  const uint64_t bytes = blocks * facts.sectorSize;
  // For example, 8 blocks of 512 bytes is 4096 bytes, cut to the buffer's length.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes, request.dataLength));
  const int64_t got = n == 0 ? 0 : read(lba * facts.sectorSize, request.data, n);
  // A failed or short read becomes a medium error rather than a partial transfer.
  if (got < 0 || static_cast<size_t>(got) < n) {
    *result = ScsiResult{};
    result->status = kScsiStatusCheckCondition;
    result->sense[0] = 0x70;
    result->sense[2] = 0x03;  // MEDIUM ERROR
    result->sense[7] = 10;
    result->sense[12] = 0x11;  // unrecovered read error
    return true;
  }
  result->status = kScsiStatusGood;
  result->transferred = n;
  return true;
}

}  // namespace

void SetIllegalRequest(ScsiResult* result, uint8_t asc) {
  *result = ScsiResult{};
  result->status = kScsiStatusCheckCondition;
  result->sense[0] = 0x70;
  result->sense[2] = 0x05;
  result->sense[7] = 10;
  result->sense[12] = asc;
}

bool AnswerSimulatedCommand(const SimulatedUnitFacts& facts, const ByteReader& read,
                            const ScsiRequest& request, ScsiResult* result) {
  *result = ScsiResult{};
  if (request.cdbLength == 0 || request.cdb == nullptr) {
    SetIllegalRequest(result);
    return true;
  }
  const uint8_t* cdb = request.cdb;
  switch (cdb[0]) {
    case 0x00:  // TEST UNIT READY
      // Each case first checks that the block is long enough for the fields it reads. A short
      // block breaks out of the switch to the default refusal.
      if (request.cdbLength < 6) break;
      result->status = kScsiStatusGood;
      return true;
    case 0x12: {  // INQUIRY, the standard data only
      if (request.cdbLength < 6) break;
      // Only standard data is simulated, so a request with bit 0 of byte 1 set is refused with
      // code 0x24.
      if (cdb[1] & 0x01) {
        SetIllegalRequest(result, 0x24);
        return true;
      }
      uint8_t data[36] = {};
      data[0] = facts.peripheralType & 0x1F;
      data[1] = facts.removable ? 0x80 : 0x00;
      data[2] = 0x05;
      data[3] = 0x02;
      // An additional length of 31 makes the 36-byte reply complete.
      data[4] = 31;
      // A vendor given as a PCI number is sent as spaces.
      PutPadded(data + 8, IsPciIdNumber(facts.vendor) ? std::string() : facts.vendor, 8);
      PutPadded(data + 16, facts.product, 16);
      PutPadded(data + 32, facts.revision, 4);
      Give(data, std::min<size_t>(sizeof data, cdb[4]), request, result);
      return true;
    }
    case 0x25: {  // READ CAPACITY (10)
      if (request.cdbLength < 10) break;
      uint8_t data[8] = {};
      // Reports the last block address, with 0 for an empty unit. Values beyond 32 bits become
      // 0xFFFFFFFF, the signal that the 16-byte form is needed.
      const uint64_t last = facts.sectorCount == 0 ? 0 : facts.sectorCount - 1;
      PutUBe(data, std::min<uint64_t>(last, 0xFFFFFFFFu), 4);
      PutUBe(data + 4, facts.sectorSize, 4);
      Give(data, sizeof data, request, result);
      return true;
    }
    case 0x9E: {  // SERVICE ACTION IN: READ CAPACITY (16)
      if (request.cdbLength < 16 || (cdb[1] & 0x1F) != 0x10) break;
      uint8_t data[32] = {};
      PutUBe(data, facts.sectorCount == 0 ? 0 : facts.sectorCount - 1, 8);
      PutUBe(data + 8, facts.sectorSize, 4);
      // The reply is cut to the allocation length in bytes 10-13, the same field ScsiReadCapacity
      // fills.
      Give(data, std::min<uint64_t>(sizeof data, GetUBe(cdb + 10, 4)), request, result);
      return true;
    }
    case 0x28:  // READ (10)
      if (request.cdbLength < 10) break;
      return Read(facts, read, GetUBe(cdb + 2, 4), GetUBe(cdb + 7, 2), request, result);
    case 0x88:  // READ (16)
      if (request.cdbLength < 16) break;
      return Read(facts, read, GetUBe(cdb + 2, 8), GetUBe(cdb + 10, 4), request, result);
    default:
      break;
  }
  SetIllegalRequest(result);
  return true;
}

}  // namespace libfqx_devctl
