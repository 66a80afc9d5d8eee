// Parses arbitrary bytes as a host's list of SCSI units.
#include <cstddef>
#include <cstdint>

#include "libfqx/devctl/fqx_scsi_commands.h"

// Parses the input as a list of SCSI units; a bus with more than kMaxInquiryRecords entries traps,
// and every stored inquiry byte is read into a sum kept alive by the empty asm.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto list = libfqx_devctl::ParseScsiInquiryList(data, size);
  if (!list) return 0;
  unsigned sum = 0;
  for (const auto& bus : list->buses) {
    if (bus.entries.size() > libfqx_devctl::kMaxInquiryRecords) __builtin_trap();
    for (const auto& unit : bus.entries) {
      for (uint8_t b : unit.inquiryData) sum += b;
    }
  }
  __asm__ volatile("" : : "r"(sum));
  return 0;
}
