// Runs the whole device query with the report printer (every group, every
// dump) over a device whose answers are the input: each command takes the
// next piece of it, so every length field and offset comes from the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_device_query_info_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hdxtest::FakeOpener opener;
  hdxtest::ScopedOpener scope(&opener);
  hdxtest::FakeDeviceState& device = *opener.state;
  device.facts = hdxtest::DiskFacts(512, 64 * 512);
  device.media.assign(data, data + size);
  size_t at = 0;
  // The first bytes steer the status of each answer; the rest is data.
  device.scsi = [&](const libfqx_devctl::ScsiRequest& request, libfqx_devctl::ScsiResult* result) {
    if (at >= size) return false;
    const uint8_t control = data[at++];
    result->status = control & 0x80 ? 2 : 0;
    const size_t n = std::min<size_t>({size - at, request.dataLength, static_cast<size_t>(control & 0x7F) * 32});
    if (result->status == 0 && n > 0) {
      std::memset(request.data, 0, request.dataLength);
      std::memcpy(request.data, data + at, n);
      result->transferred = control & 0x40 ? n : request.dataLength;
      at += n;
    }
    return true;
  };
  for (auto kind : {libfqx_devctl::AtaReadKind::kIdentify, libfqx_devctl::AtaReadKind::kSmartValues,
                    libfqx_devctl::AtaReadKind::kSmartThresholds}) {
    device.ata[kind] = hdxtest::Bytes(data, data + std::min<size_t>(size, 512));
  }
  libfqx_devctl::NilTextStream nil;
  libfqx_devctl::StringTextStream text;
  libfqx_devctl::DeviceQueryInfoPrinter printer(size % 2 ? static_cast<libfqx_devctl::ITextStream*>(&text) : &nil);
  printer.m_identifyDump = printer.m_modeDump = printer.m_arrayDump = 1;
  libfqx_devctl::DeviceQuery query;
  query.m_errorStream = nullptr;
  query.m_receiver = &printer;
  libfqx_devctl::DeviceEntry entry;
  entry.path = L"/dev/fuzz";
  entry.name = L"fuzz";
  if (query.Open(entry) == 0) query.Query();
  return 0;
}
