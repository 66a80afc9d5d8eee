// Analyses any bytes as a disk (512-byte sectors) or a disc (2048-byte
// sectors, when the first byte is odd): sector 0, partition chains,
// volume recognition, with the report printed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>

#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_device_query_info_printer.h"
#include "libfqx/devctl/fqx_simulated_scsi_unit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hdxtest::FakeOpener opener;
  hdxtest::ScopedOpener scope(&opener);
  hdxtest::FakeDeviceState& device = *opener.state;
  // An odd first byte picks 2048-byte disc sectors and an even one picks 512-byte disk sectors;
  // empty input counts as a 512-byte disk, since data[0] is not read then.
  const uint32_t sectorSize = size > 0 && (data[0] & 1) ? 2048 : 512;
  // The reported size is whole sectors only: 5000 bytes at 512 gives 9 sectors (4608 bytes),
  // though media still holds all 5000.
  device.facts = hdxtest::DiskFacts(sectorSize, size / sectorSize * sectorSize);
  device.media.assign(data, data + size);
  libfqx_devctl::SimulatedUnitFacts unit;
  unit.sectorSize = sectorSize;
  unit.sectorCount = size / sectorSize;
  // 0 and 5 are the SCSI peripheral types of a direct-access disk and of a CD/DVD unit.
  unit.peripheralType = sectorSize == 2048 ? 5 : 0;
  // Captures by reference, so the handler is valid only during this call.
  device.scsi = [&](const libfqx_devctl::ScsiRequest& request, libfqx_devctl::ScsiResult* result) {
    return libfqx_devctl::AnswerSimulatedCommand(
        unit,
        [&](uint64_t offset, void* buffer, size_t n) -> int64_t {
          if (offset >= size) return 0;
          // A read at the end is cut short: with size 1000, offset 900 and n 512, it copies 100
          // bytes.
          const size_t got = std::min<size_t>(n, size - offset);
          std::memcpy(buffer, data + offset, got);
          return static_cast<int64_t>(got);
        },
        request, result);
  };
  libfqx_devctl::StringTextStream text;
  libfqx_devctl::DeviceQueryInfoPrinter printer(&text);
  printer.m_groupSwitches[1] = printer.m_groupSwitches[7] = 0;  // only the disk structures
  libfqx_devctl::DeviceQuery query;
  query.m_errorStream = nullptr;
  query.m_receiver = &printer;
  libfqx_devctl::DeviceEntry entry;
  entry.path = L"/dev/fuzz";
  entry.name = L"fuzz";
  // Query runs only when Open returns 0.
  if (query.Open(entry) == 0) query.Query();
  return 0;
}
