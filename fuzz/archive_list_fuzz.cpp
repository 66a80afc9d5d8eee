// Lists arbitrary bytes as an archive of each archiver, from memory, and
// touches every name it gives so a bad conversion is caught.
#include <cstddef>
#include <cstdint>

#include "libfqx/arc/fqx_arc_libarchive.h"
#include "libfqx/arc/fqx_arc_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  struct Listing {
    int32_t id;
    const wchar_t* name;  // the tar archiver reads a bare stream by its name
  };
  static const Listing kListings[] = {
      {fqx::ARCHIVER_UNLHA, L"f.lzh"}, {fqx::ARCHIVER_UNZIP, L"f.zip"},  {fqx::ARCHIVER_CAB, L"f.cab"},
      {fqx::ARCHIVER_TAR, L"f.tar.gz"}, {fqx::ARCHIVER_TAR, L"f.gz"},     {fqx::ARCHIVER_UNRAR, L"f.rar"},
      {fqx::ARCHIVER_SEVENZIP, L"f.7z"},
  };
  for (const Listing& l : kListings) {
    unsigned members = 0;
    wchar_t sum = 0;
    const int end = fqx::ListArchiveInMemory(
        l.id, l.name, data, size,
        [&](const fqx::INDIVIDUALINFO& info, uint32_t attributes) {
          if (attributes & ~0x7Fu) __builtin_trap();
          for (wchar_t c : info.fileName) sum += c;
          // Bounded work per input: a member count is no bound of its own.
          return ++members < 20000;
        },
        // A small bomb of a bare stream stays cheap to measure.
        uint64_t{64} << 20);
    if (end != -1 && !fqx::ArcErrorName(end)) __builtin_trap();
    __asm__ volatile("" : : "r"(sum));
  }
  return 0;
}
