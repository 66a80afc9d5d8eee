// Arbitrary bytes as what an image plug-in hands back: the first byte tells
// how long the info block is (in 4-byte steps), the rest are the bits.
#include <cstddef>
#include <cstdint>

#include "libfqx/susie/fqx_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t infoSize = size_t{data[0]} * 4;
  if (infoSize > size - 1) infoSize = size - 1;
  const uint8_t* info = data + 1;
  const uint8_t* bits = info + infoSize;
  fqx::FqxDibPixels out;
  if (!fqx::DibToPixels(info, infoSize, bits, size - 1 - infoSize, uint64_t{1} << 22, &out)) return 0;
  if (out.m_pixels.size() != size_t(out.m_width) * size_t(out.m_height) * size_t(out.m_channels)) __builtin_trap();
  return 0;
}
