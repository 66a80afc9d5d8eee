// Restores arbitrary bytes as a document: the first byte gives the length of
// the plain header (0 to 32), the rest is the file. Whatever the bytes, the
// result is one of the documented codes and the output stays within its limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "libfqx/support/zlib/fqx_zlib.h"
#include "support/memory_output_stream.h"
#include "support/memory_stream.h"

namespace {

constexpr uint64_t kLimit = 4 << 20;

bool Documented(int result) {
  switch (result) {
    case fqx::kInflateDone:
    case fqx::kInflateZlibFailed:
    case fqx::kInflateHeaderReadFailed:
    case fqx::kInflateTooLarge:
      return true;
    default:
      return false;  // the memory streams never fail to open or write
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int headerSize = data[0] % 33;
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  // Odd header lengths also split the source into small reads.
  const uint32_t chunk = (data[0] & 0x40) ? 1 + data[0] % 13 : UINT32_MAX;
  auto sink = hdxtest::MemorySink(UINT64_MAX, false);
  const int result = fqx::InflateStream(hdxtest::MemoryStream(file, chunk).get(), sink.get(),
                                        headerSize, kLimit);
  if (!Documented(result) || sink->Size() > kLimit) __builtin_trap();
  if (result == fqx::kInflateDone && sink->Size() < static_cast<uint64_t>(headerSize)) __builtin_trap();
  return 0;
}
