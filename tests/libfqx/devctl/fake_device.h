// A device for the tests: block facts, host units, sector bytes and SCSI
// answers chosen by the test; every CDB it is sent is recorded. Installed
// with ScopedFakeOpener, it answers every path but the refused ones.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libfqx/devctl/fqx_devctl_backend.h"
#include "libfqx/devctl/fqx_devctl_replay.h"

namespace hdxtest {

using Bytes = std::vector<uint8_t>;

// Shared by every FakeBackend that FakeOpener makes from it, so recorded CDBs and turn counters
// persist across opens and can be inspected after the code under test has closed the device.
struct FakeDeviceState {
  libfqx_devctl::BlockFacts facts;
  // ListHostUnits fails unless this is set, even when units is filled.
  bool haveUnits = false;
  std::vector<libfqx_devctl::HostUnit> units;
  Bytes media;  // what ReadAt reads
  // Answers for AtaRead by kind; a missing kind makes AtaRead fail, and a present one is cut or
  // zero-padded to 512 bytes.
  std::map<libfqx_devctl::AtaReadKind, Bytes> ata;
  // Answers keyed by the CDB's first byte, then in turn (the last repeats).
  std::map<Bytes, std::vector<std::pair<uint8_t, Bytes>>> answers;
  // When set, takes every SCSI command in place of answers; the CDB is still recorded first.
  std::function<bool(const libfqx_devctl::ScsiRequest&, libfqx_devctl::ScsiResult*)> scsi;
  // Every CDB sent, in order, including those the scsi hook handled.
  std::vector<Bytes> cdbs;
  // Per CDB, how many of its answers have been given so far; used as the index into answers, held
  // at the last one.
  std::map<Bytes, size_t> next;

  // Answers `cdb` with status 0 and `data` (zero-padded), or with 2 and
  // `data` as sense.
  void Answer(const Bytes& cdb, uint8_t status, const Bytes& data) { answers[cdb].push_back({status, data}); }
};

// A whole physical drive with known size and address; byteSize is taken as given, not computed
// from sectorSize.
inline libfqx_devctl::BlockFacts DiskFacts(uint32_t sectorSize, uint64_t bytes) {
  libfqx_devctl::BlockFacts f;
  f.kind = libfqx_devctl::DEVICE_PATH_PHYSICAL_DRIVE;
  f.haveSize = true;
  f.sectorSize = sectorSize;
  f.byteSize = bytes;
  f.haveAddress = true;
  return f;
}

class FakeBackend : public libfqx_devctl::DeviceBackend {
 public:
  explicit FakeBackend(std::shared_ptr<FakeDeviceState> state) : m_state(std::move(state)) {}
  // The result is cleared before answering, so a hook or answer sets only what it needs. A CDB
  // with no answer still returns true, with status 2 and a fixed sense block.
  bool ScsiCommand(const libfqx_devctl::ScsiRequest& request, libfqx_devctl::ScsiResult* result) override {
    Bytes cdb(request.cdb, request.cdb + request.cdbLength);
    m_state->cdbs.push_back(cdb);
    *result = libfqx_devctl::ScsiResult{};
    if (m_state->scsi) return m_state->scsi(request, result);
    auto found = m_state->answers.find(cdb);
    if (found == m_state->answers.end()) {
      result->status = 2;
      result->sense[0] = 0x70;
      result->sense[2] = 5;
      result->sense[7] = 10;
      result->sense[12] = 0x20;
      return true;
    }
    // With answers {A, B} the first send gives A, then B, then B again: n keeps counting but the
    // index is clamped to the last entry.
    size_t& n = m_state->next[cdb];
    const auto& answer = found->second[std::min(n, found->second.size() - 1)];
    ++n;
    result->status = answer.first;
    // Status 2 copies at most 14 bytes as sense and leaves the data buffer untouched; any other
    // status zero-fills the whole buffer first, so transferred is always dataLength.
    if (answer.first == 2) {
      std::memcpy(result->sense, answer.second.data(), std::min<size_t>(answer.second.size(), 14));
    } else if (request.dataLength) {
      std::memset(request.data, 0, request.dataLength);
      std::memcpy(request.data, answer.second.data(), std::min(answer.second.size(), request.dataLength));
      result->transferred = request.dataLength;
    }
    return true;
  }
  bool AtaRead(libfqx_devctl::AtaReadKind kind, uint8_t* out) override {
    auto found = m_state->ata.find(kind);
    if (found == m_state->ata.end()) return false;
    // Zeroed first so a shorter answer leaves no stale bytes.
    std::memset(out, 0, 512);
    std::memcpy(out, found->second.data(), std::min<size_t>(512, found->second.size()));
    return true;
  }
  libfqx_devctl::BlockFacts Facts() override { return m_state->facts; }
  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    // An offset at or past the end reads 0 bytes; a read across the end is cut, e.g. 512 bytes at
    // media.size() - 100 returns 100.
    if (offset >= m_state->media.size()) return 0;
    const size_t n = std::min<size_t>(size, m_state->media.size() - offset);
    std::memcpy(buffer, m_state->media.data() + offset, n);
    return static_cast<int64_t>(n);
  }
  bool ListHostUnits(std::vector<libfqx_devctl::HostUnit>* units) override {
    if (!m_state->haveUnits) return false;
    *units = m_state->units;
    return true;
  }

 private:
  std::shared_ptr<FakeDeviceState> m_state;
};

class FakeOpener : public libfqx_devctl::DeviceOpener {
 public:
  // Records every path asked for, refused or not. A refused path fills failure when given and
  // returns null; any other gets a backend on its own entry in devices, or else on the shared
  // default state.
  std::unique_ptr<libfqx_devctl::DeviceBackend> Open(const std::string& path, bool,
                                                     libfqx_devctl::OpenFailure* failure) override {
    opened.push_back(path);
    auto refusal = refused.find(path);
    if (refusal != refused.end()) {
      if (failure) *failure = refusal->second;
      return nullptr;
    }
    auto found = devices.find(path);
    return std::make_unique<FakeBackend>(found != devices.end() ? found->second : state);
  }

  std::shared_ptr<FakeDeviceState> state = std::make_shared<FakeDeviceState>();
  std::map<std::string, std::shared_ptr<FakeDeviceState>> devices;
  std::map<std::string, libfqx_devctl::OpenFailure> refused;
  std::vector<std::string> opened;
};

// Installs an opener for its lifetime and puts back the one that was there before; copying is
// deleted so the previous opener is restored exactly once.
class ScopedOpener {
 public:
  explicit ScopedOpener(libfqx_devctl::DeviceOpener* opener) : m_previous(libfqx_devctl::SetDeviceOpener(opener)) {}
  ~ScopedOpener() { libfqx_devctl::SetDeviceOpener(m_previous); }
  ScopedOpener(const ScopedOpener&) = delete;
  ScopedOpener& operator=(const ScopedOpener&) = delete;

 private:
  libfqx_devctl::DeviceOpener* m_previous;
};

// Bytes from hexadecimal text ("12 00 00" or "120000").
inline Bytes Hex(const std::string& text) {
  Bytes out;
  int high = -1;
  // Any non-hex character is skipped, so blanks are free; a trailing lone digit is dropped, e.g.
  // "12 0" gives {0x12}.
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

}  // namespace hdxtest
