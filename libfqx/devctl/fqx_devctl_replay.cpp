/*
 * Records a device's answers as line-based text and plays such text back as a simulated device.
 * RecordingDeviceOpener wraps another opener. Each backend it hands out forwards every call to the
 * real backend and appends the answers to a shared log string, after a '# path' line per open.
 * ParseReplay turns such a log, one whitespace-split line per answer, into a ReplayBackend that
 * answers from maps keyed by CDB, ATA kind and LBA. ReplayDeviceOpener serves a replay from a
 * refusal table, an in-memory text or a file, in that order, and hex data loses trailing zero
 * bytes on recording and gets them back as zero padding on replay.
 */
#include "libfqx/devctl/fqx_devctl_replay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "libfqx/devctl/fqx_simulated_scsi_unit.h"

namespace libfqx_devctl {
namespace {

// Caps the bytes one hex field may decode to at 1 MiB.
constexpr size_t kMaxReplayData = 1 << 20;

bool ParseHex(const std::string& text, std::vector<uint8_t>* out) {
  // Odd lengths are rejected because each byte takes two digits. The size test runs before any
  // push_back, so an oversized field allocates nothing. An empty string succeeds with an empty
  // vector.
  if (text.size() % 2 != 0 || text.size() / 2 > kMaxReplayData) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit is the upper nibble: "4F" gives 4*16+15 = 0x4F.
    out->push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

bool ParseNumber(const std::string& text, uint64_t* out) {
  // Nineteen digits keep the value below 10^19, under UINT64_MAX (about 1.8*10^19), so the
  // accumulation below cannot wrap. A sign, a space or an empty field fails.
  if (text.empty() || text.size() > 19) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *out = v;
  return true;
}

std::string Hex(const uint8_t* bytes, size_t size) {
  // Output is uppercase; ParseHex reads both cases, so recorded logs parse back.
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// Zero bytes at the end need not be written: the replay pads with them.
size_t WithoutTrailingZeros(const uint8_t* bytes, size_t size) {
  while (size > 0 && bytes[size - 1] == 0) --size;
  return size;
}

// A line's last field of data, none when every byte is zero.
std::string DataField(const uint8_t* bytes, size_t size) { return size > 0 ? " " + Hex(bytes, size) : ""; }

const char* AtaName(AtaReadKind kind) {
  switch (kind) {
    case AtaReadKind::kIdentify: return "identify";
    case AtaReadKind::kSmartValues: return "smart-values";
    case AtaReadKind::kSmartThresholds: return "smart-thresholds";
  }
  return "";
}

const char* KindName(DevicePathKind kind) {
  switch (kind) {
    case DEVICE_PATH_PHYSICAL_DRIVE: return "drive";
    case DEVICE_PATH_VOLUME: return "volume";
    case DEVICE_PATH_SCSI_PORT: return "port";
    case DEVICE_PATH_OTHER: break;
  }
  // DEVICE_PATH_OTHER and any unlisted value both print as "other", which the device line parses
  // back to DEVICE_PATH_OTHER.
  return "other";
}

// Decimal numbers of at most `max` each, one per field from `first`.
bool ParseNumbers(const std::vector<std::string>& f, size_t first, uint64_t max, std::vector<uint64_t>* out) {
  // On failure, out holds the values parsed so far; every caller then returns false without using
  // them.
  out->clear();
  for (size_t i = first; i < f.size(); ++i) {
    uint64_t v = 0;
    if (!ParseNumber(f[i], &v) || v > max) return false;
    out->push_back(v);
  }
  return true;
}

// Copies what `from` holds from `offset` on into `out`, at most `limit`
// bytes; recorded data ends where its zeros begin, so there may be none.
void CopyRecorded(uint8_t* out, const std::vector<uint8_t>& from, size_t offset, size_t limit) {
  // Callers zero the whole destination first, and this only overlays the recorded prefix. Example:
  // from holds 3 bytes, offset 1, limit 512, so two bytes are copied. An offset at or past the end
  // copies nothing.
  if (offset < from.size()) std::memcpy(out, from.data() + offset, std::min(limit, from.size() - offset));
}

// One recorded reply to a CDB. data holds sense bytes when status is CHECK CONDITION, otherwise
// data-in bytes.
struct ScsiAnswer {
  uint8_t status = 0;
  std::vector<uint8_t> data;
};

// Answers every device call from tables filled by AddLine, with no device behind it.
class ReplayBackend : public DeviceBackend {
 public:
  bool ScsiCommand(const ScsiRequest& request, ScsiResult* result) override {
    *result = ScsiResult{};
    // The first cdbLength bytes form the key, so CDBs that differ in any byte are separate
    // entries.
    const std::vector<uint8_t> cdb(request.cdb, request.cdb + request.cdbLength);
    auto found = m_scsi.find(cdb);
    if (found == m_scsi.end()) {
      // An unrecorded CDB still returns true, with the result set by SetIllegalRequest, so the
      // caller sees a device reply rather than a transport failure.
      SetIllegalRequest(result);
      return true;
    }
    // Recorded answers for a CDB are given in order, and the last one repeats: with two answers,
    // calls 1, 2 and 3 get answers 0, 1 and 1. Each list has at least one answer, because entries
    // are created only by push_back in AddLine.
    size_t& next = m_next[cdb];
    const ScsiAnswer& answer = found->second[std::min(next, found->second.size() - 1)];
    ++next;
    result->status = answer.status;
    if (answer.status == kScsiStatusCheckCondition) {
      // Sense is filled up to kSenseLength, and any data-in buffer is left untouched.
      CopyRecorded(result->sense, answer.data, 0, kSenseLength);
      return true;
    }
    if (request.direction == ScsiDirection::kFromDevice && request.dataLength > 0) {
      std::memset(request.data, 0, request.dataLength);
      CopyRecorded(request.data, answer.data, 0, request.dataLength);
      // The full requested length is reported as transferred, however short the recorded data was;
      // the remainder is zeros.
      result->transferred = request.dataLength;
    }
    return true;
  }

  bool AtaRead(AtaReadKind kind, uint8_t* out512) override {
    auto found = m_ata.find(kind);
    // Returns false, not a zeroed block, when no line for this kind was given.
    if (found == m_ata.end()) return false;
    std::memset(out512, 0, 512);
    CopyRecorded(out512, found->second, 0, 512);
    return true;
  }

  BlockFacts Facts() override {
    BlockFacts facts = m_facts;
    // Without a block line, m_facts is returned as parsed. With one, the product cannot overflow
    // because AddLine requires count <= UINT64_MAX / size; for 512-byte sectors that allows about
    // 3.6*10^16 sectors.
    if (m_sectorSize > 0) {
      facts.haveSize = true;
      facts.sectorSize = m_sectorSize;
      facts.byteSize = m_sectorSize * m_sectorCount;
    }
    return facts;
  }

  bool ListHostUnits(std::vector<HostUnit>* units) override {
    if (m_units.empty()) return false;
    *units = m_units;
    return true;
  }

  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    // Reads need a block line to know the sector size.
    if (m_sectorSize == 0) return -1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
      const uint64_t at = offset + done;
      auto found = m_sectors.find(at / m_sectorSize);
      // A sector with no line ends the read: the bytes read so far are returned, or -1 if the
      // first sector is missing. Sector lines beyond the block line's count are still served.
      if (found == m_sectors.end()) return done > 0 ? static_cast<int64_t>(done) : -1;
      // Example with 512-byte sectors: offset 1000 and size 100 read LBA 1 from byte 488, with n =
      // min(100, 24) = 24, then the remaining 76 bytes from LBA 2.
      const size_t within = static_cast<size_t>(at % m_sectorSize);
      const size_t n = std::min<size_t>(size - done, m_sectorSize - within);
      std::memset(out + done, 0, n);
      CopyRecorded(out + done, found->second, within, n);
      done += n;
    }
    return static_cast<int64_t>(done);
  }

  // Takes one line's fields, with f nonempty and f[0] the keyword, and returns false with why set
  // on any malformed line. A later line of the same keyword overwrites an earlier one, except
  // scsi, which queues another answer, and unit, which appends.
  bool AddLine(const std::vector<std::string>& f, std::string* why) {
    const std::string& what = f[0];
    if (what == "scsi") {
      ScsiAnswer answer;
      std::vector<uint8_t> cdb, status;
      if (f.size() < 3 || f.size() > 4 || !ParseHex(f[1], &cdb) || cdb.empty() || !ParseHex(f[2], &status) ||
          status.size() != 1 || (f.size() == 4 && !ParseHex(f[3], &answer.data))) {
        *why = "expected: scsi CDB STATUS [DATA]";
        return false;
      }
      answer.status = status[0];
      m_scsi[cdb].push_back(std::move(answer));
      return true;
    }
    if (what == "ata") {
      std::vector<uint8_t> data;
      AtaReadKind kind;
      // A wrong field count leaves name empty, so the line falls to the error branch.
      const std::string name = f.size() == 2 || f.size() == 3 ? f[1] : "";
      if (name == "identify") {
        kind = AtaReadKind::kIdentify;
      } else if (name == "smart-values") {
        kind = AtaReadKind::kSmartValues;
      } else if (name == "smart-thresholds") {
        kind = AtaReadKind::kSmartThresholds;
      } else {
        *why = "expected: ata identify|smart-values|smart-thresholds [DATA]";
        return false;
      }
      // A bare "ata identify" records an all-zero block, which still makes AtaRead succeed.
      if ((f.size() == 3 && !ParseHex(f[2], &data)) || data.size() > 512) {
        *why = "ATA data must be at most 512 bytes of hexadecimal";
        return false;
      }
      m_ata[kind] = std::move(data);
      return true;
    }
    if (what == "block") {
      uint64_t size = 0, count = 0;
      // Sector size must be 1 to 65536, so the uint32_t cast holds, and count*size must fit in 64
      // bits for Facts.
      if (f.size() != 3 || !ParseNumber(f[1], &size) || !ParseNumber(f[2], &count) || size == 0 ||
          size > 65536 || count > (UINT64_MAX / size)) {
        *why = "expected: block SECTOR-SIZE SECTOR-COUNT";
        return false;
      }
      m_sectorSize = static_cast<uint32_t>(size);
      m_sectorCount = count;
      return true;
    }
    if (what == "sector") {
      uint64_t lba = 0;
      std::vector<uint8_t> data;
      if (f.size() < 2 || f.size() > 3 || !ParseNumber(f[1], &lba) || (f.size() == 3 && !ParseHex(f[2], &data))) {
        *why = "expected: sector LBA [DATA]";
        return false;
      }
      // A sector line with no data field stands for a sector of zeros.
      m_sectors[lba] = std::move(data);
      return true;
    }
    if (what == "device") {
      static const DevicePathKind kKinds[] = {DEVICE_PATH_PHYSICAL_DRIVE, DEVICE_PATH_VOLUME, DEVICE_PATH_SCSI_PORT,
                                              DEVICE_PATH_OTHER};
      bool known = false;
      for (DevicePathKind kind : kKinds) {
        // At most one name can match. An unknown name or a missing field leaves known false, and
        // the flag loop is skipped.
        if (f.size() >= 2 && f[1] == KindName(kind)) {
          m_facts.kind = kind;
          known = true;
        }
      }
      for (size_t i = 2; known && i < f.size(); ++i) {
        if (f[i] == "removable") {
          // Later device lines can add these flags but not remove them.
          m_facts.removable = true;
        } else if (f[i] == "optical") {
          m_facts.optical = true;
        } else {
          known = false;
        }
      }
      if (!known) *why = "expected: device drive|volume|port|other [removable] [optical]";
      return known;
    }
    // Shared by the numeric keywords below.
    std::vector<uint64_t> n;
    if (what == "address") {
      if (f.size() != 5 || !ParseNumbers(f, 1, 255, &n)) {
        *why = "expected: address HOST CHANNEL TARGET LUN";
        return false;
      }
      m_facts.haveAddress = true;
      m_facts.host = static_cast<uint32_t>(n[0]);
      m_facts.channel = static_cast<uint32_t>(n[1]);
      m_facts.target = static_cast<uint32_t>(n[2]);
      m_facts.lun = static_cast<uint32_t>(n[3]);
      return true;
    }
    if (what == "geometry") {
      // Zero heads or zero sectors per track are rejected, while zero cylinders are allowed.
      if (f.size() != 4 || !ParseNumbers(f, 1, UINT32_MAX, &n) || n[1] == 0 || n[2] == 0) {
        *why = "expected: geometry CYLINDERS HEADS SECTORS-PER-TRACK";
        return false;
      }
      m_facts.haveGeometry = true;
      m_facts.cylinders = n[0];
      m_facts.heads = static_cast<uint32_t>(n[1]);
      m_facts.sectorsPerTrack = static_cast<uint32_t>(n[2]);
      return true;
    }
    if (what == "partition") {
      // The start byte may be any value of up to 19 digits; the number must fit 32 bits and the
      // type one byte.
      if (f.size() != 4 || !ParseNumbers(f, 1, UINT64_MAX, &n) || n[0] > UINT32_MAX || n[2] > 255) {
        *why = "expected: partition NUMBER START-BYTE TYPE";
        return false;
      }
      m_facts.havePartition = true;
      m_facts.partitionNumber = static_cast<uint32_t>(n[0]);
      m_facts.partitionStart = n[1];
      m_facts.partitionType = static_cast<uint8_t>(n[2]);
      return true;
    }
    if (what == "capabilities") {
      // TAGGED must be 0 or 1.
      if (f.size() != 5 || !ParseNumbers(f, 1, UINT32_MAX, &n) || n[3] > 1) {
        *why = "expected: capabilities MAX-TRANSFER-BYTES SEGMENTS ALIGNMENT-MASK TAGGED";
        return false;
      }
      m_facts.haveCapabilities = true;
      m_facts.maxTransferBytes = static_cast<uint32_t>(n[0]);
      m_facts.maxSegments = static_cast<uint32_t>(n[1]);
      m_facts.alignmentMask = static_cast<uint32_t>(n[2]);
      m_facts.taggedQueuing = n[3] == 1;
      return true;
    }
    if (what == "refused") {
      // Accepts an errno from 1 to 4095, since the recorder writes only positive values.
      if (f.size() != 2 || !ParseNumbers(f, 1, 4095, &n) || n[0] == 0) {
        *why = "expected: refused ERRNO";
        return false;
      }
      m_facts.passThroughRefused = static_cast<int>(n[0]);
      return true;
    }
    if (what == "unit") {
      std::vector<uint8_t> inquiry;
      // Only fields 1 to 4 are parsed as numbers, each at most 255, with CLAIMED limited to 0 or
      // 1. Field 5 is the optional inquiry hex.
      if (f.size() < 5 || f.size() > 6 || !ParseNumbers({f.begin(), f.begin() + 5}, 1, 255, &n) || n[3] > 1 ||
          (f.size() == 6 && !ParseHex(f[5], &inquiry))) {
        *why = "expected: unit CHANNEL TARGET LUN CLAIMED [INQUIRY]";
        return false;
      }
      HostUnit unit;
      unit.channel = static_cast<uint32_t>(n[0]);
      unit.target = static_cast<uint32_t>(n[1]);
      unit.lun = static_cast<uint32_t>(n[2]);
      unit.claimed = n[3] == 1;
      unit.inquiry.assign(inquiry.begin(), inquiry.end());
      m_units.push_back(std::move(unit));
      return true;
    }
    *why = "unknown answer \"" + what + "\"";
    return false;
  }

 private:
  std::map<std::vector<uint8_t>, std::vector<ScsiAnswer>> m_scsi;
  // Per-CDB count of calls made, indexing into the answer list in m_scsi. An entry is created on
  // the first recorded hit.
  std::map<std::vector<uint8_t>, size_t> m_next;
  std::map<AtaReadKind, std::vector<uint8_t>> m_ata;
  std::map<uint64_t, std::vector<uint8_t>> m_sectors;
  // Zero means no block line has been seen: Facts adds no size and ReadAt fails.
  uint32_t m_sectorSize = 0;
  uint64_t m_sectorCount = 0;
  BlockFacts m_facts = DefaultFacts();
  std::vector<HostUnit> m_units;

  // Facts before any device or address line: a physical drive with haveAddress set, so
  // IOCTL_SCSI_GET_ADDRESS answers even without an address line, using BlockFacts' default address
  // fields.
  static BlockFacts DefaultFacts() {
    BlockFacts facts;
    facts.kind = DEVICE_PATH_PHYSICAL_DRIVE;
    facts.haveAddress = true;
    return facts;
  }
};

// Wraps a real backend, passes each call through unchanged and appends the result to *m_log in the
// line format AddLine reads. m_log is borrowed and must outlive this object.
class RecordingBackend : public DeviceBackend {
 public:
  RecordingBackend(std::unique_ptr<DeviceBackend> inner, std::string* log)
      : m_inner(std::move(inner)), m_log(log) {
    // The device's facts come before its answers; the block line before
    // any sector.
    const BlockFacts facts = Facts();
    // The Facts() call above also writes the block line, once, when the inner backend reports a
    // size.
    std::string line = std::string("device ") + KindName(facts.kind);
    if (facts.removable) line += " removable";
    if (facts.optical) line += " optical";
    *m_log += line + "\n";
    auto number = [](uint64_t v) { return " " + std::to_string(v); };
    if (facts.haveAddress) {
      *m_log += "address" + number(facts.host) + number(facts.channel) + number(facts.target) + number(facts.lun) +
                "\n";
    }
    if (facts.haveGeometry) {
      *m_log += "geometry" + number(facts.cylinders) + number(facts.heads) + number(facts.sectorsPerTrack) + "\n";
    }
    if (facts.havePartition) {
      *m_log += "partition" + number(facts.partitionNumber) + number(facts.partitionStart) +
                number(facts.partitionType) + "\n";
    }
    if (facts.haveCapabilities) {
      *m_log += "capabilities" + number(facts.maxTransferBytes) + number(facts.maxSegments) +
                number(facts.alignmentMask) + number(facts.taggedQueuing ? 1 : 0) + "\n";
    }
    // Only a positive errno is written, matching the range the refused line accepts.
    if (facts.passThroughRefused > 0) *m_log += "refused" + number(static_cast<uint64_t>(facts.passThroughRefused)) + "\n";
  }

  bool ScsiCommand(const ScsiRequest& request, ScsiResult* result) override {
    // A failed transport call is not logged, so the replay answers that CDB as unrecorded.
    if (!m_inner->ScsiCommand(request, result)) return false;
    std::string line = "scsi " + Hex(request.cdb, request.cdbLength) + " " + Hex(&result->status, 1);
    if (result->status == kScsiStatusCheckCondition) {
      line += " " + Hex(result->sense, kSenseLength);
    } else if (result->status == kScsiStatusGood && request.direction == ScsiDirection::kFromDevice) {
      // Only bytes actually transferred are logged, bounded by the buffer size, and their trailing
      // zeros are dropped. Other statuses log only the status byte.
      const size_t n = WithoutTrailingZeros(request.data, std::min(result->transferred, request.dataLength));
      if (n > 0) line += " " + Hex(request.data, n);
    }
    *m_log += line + "\n";
    return true;
  }
  bool AtaRead(AtaReadKind kind, uint8_t* out512) override {
    if (!m_inner->AtaRead(kind, out512)) return false;
    *m_log += std::string("ata ") + AtaName(kind) + DataField(out512, WithoutTrailingZeros(out512, 512)) + "\n";
    return true;
  }
  BlockFacts Facts() override {
    BlockFacts facts = m_inner->Facts();
    // Only the first sized answer is logged; later calls return fresh facts but add nothing. The
    // count is byteSize/sectorSize, so 1,048,576 bytes of 512-byte sectors logs "block 512 2048".
    // m_sectorSize also turns on sector logging in ReadAt.
    if (facts.haveSize && facts.sectorSize > 0 && !m_blockWritten) {
      m_blockWritten = true;
      m_sectorSize = facts.sectorSize;
      *m_log += "block " + std::to_string(facts.sectorSize) + " " +
                std::to_string(facts.byteSize / facts.sectorSize) + "\n";
    }
    return facts;
  }
  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    const int64_t got = m_inner->ReadAt(offset, buffer, size);
    if (got > 0 && m_sectorSize > 0) {
      // The loop starts at the first sector boundary inside the buffer. With 512-byte sectors and
      // offset 1000, done = (512 - 488) % 512 = 24, so LBA 2 is logged from byte 1024; an aligned
      // offset gives 0. A partial sector at either end is not logged, so the replay cannot serve
      // it.
      const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
      // Whole sectors only: the replay keeps sectors.
      for (uint64_t done = (m_sectorSize - offset % m_sectorSize) % m_sectorSize;
           done + m_sectorSize <= static_cast<uint64_t>(got); done += m_sectorSize) {
        const size_t n = WithoutTrailingZeros(bytes + done, m_sectorSize);
        *m_log += "sector " + std::to_string((offset + done) / m_sectorSize) + DataField(bytes + done, n) + "\n";
      }
    }
    return got;
  }
  bool ListHostUnits(std::vector<HostUnit>* units) override {
    if (!m_inner->ListHostUnits(units)) return false;
    // The host's list is asked at open and again by the query; a replay
    // keeps one.
    if (!m_unitsWritten) {
      m_unitsWritten = true;
      for (const HostUnit& u : *units) {
        std::string line = "unit " + std::to_string(u.channel) + " " + std::to_string(u.target) + " " +
                           std::to_string(u.lun) + (u.claimed ? " 1" : " 0");
        if (!u.inquiry.empty()) {
          // Empty inquiry data leaves the field out, which the unit line reads back as an empty
          // inquiry.
          line += " " + Hex(reinterpret_cast<const uint8_t*>(u.inquiry.data()), u.inquiry.size());
        }
        *m_log += line + "\n";
      }
    }
    return true;
  }

 private:
  std::unique_ptr<DeviceBackend> m_inner;
  std::string* m_log;
  bool m_unitsWritten = false;
  bool m_blockWritten = false;
  uint32_t m_sectorSize = 0;
};

}  // namespace

// Builds a ReplayBackend from the whole text and stops at the first bad line. It then returns
// null, and *error, when given, names the 1-based line number and the reason.
std::unique_ptr<DeviceBackend> ParseReplay(const std::string& text, std::string* error) {
  auto backend = std::make_unique<ReplayBackend>();
  std::istringstream in(text);
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    const size_t hash = line.find('#');
    // Everything from '#' on is dropped, so the recorder's "# path" lines become blank and are
    // skipped.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    // Fields are split on any whitespace, so extra spaces or tabs are harmless.
    std::vector<std::string> f((std::istream_iterator<std::string>(fields)), std::istream_iterator<std::string>());
    if (f.empty()) continue;
    std::string why;
    if (!backend->AddLine(f, &why)) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return nullptr;
    }
  }
  return backend;
}

std::unique_ptr<DeviceBackend> ReplayDeviceOpener::Open(const std::string& path, bool,
                                                        OpenFailure* failure) {
  OpenFailure local;
  // Lets callers pass null, since the code below always writes a failure.
  if (failure == nullptr) failure = &local;
  // A path listed in refused fails with its stored failure before any text is looked up. texts
  // then takes precedence over the file system.
  auto refusal = refused.find(path);
  if (refusal != refused.end()) {
    *failure = refusal->second;
    return nullptr;
  }
  std::string text;
  auto given = texts.find(path);
  if (given != texts.end()) {
    text = given->second;
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *failure = OpenFailure{errno != 0 ? errno : ENOENT, "", ""};
      return nullptr;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string error;
  auto backend = ParseReplay(text, &error);
  // A parse error is reported as EINVAL, with the line message as the third field.
  if (!backend) *failure = OpenFailure{EINVAL, "", error};
  return backend;
}

std::unique_ptr<DeviceBackend> RecordingDeviceOpener::Open(const std::string& path, bool write,
                                                           OpenFailure* failure) {
  // Inner failures pass straight through and leave the log untouched.
  auto inner = m_inner.Open(path, write, failure);
  if (!inner) return nullptr;
  *m_log += "# " + path + "\n";
  return std::make_unique<RecordingBackend>(std::move(inner), m_log);
}

}  // namespace libfqx_devctl
