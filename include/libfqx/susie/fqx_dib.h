// Device-independent bitmaps (the layout Windows and the image plug-ins hand
// pictures over in) turned into plain rows of pixels. The bytes come from
// outside code or files: every read is bounded by the sizes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "libfqx/susie/fqx_susie_abi.h"

namespace fqx {

using BITMAPINFOHEADER = ::SpiBitmapInfoHeader;
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header is 40 bytes on every platform");

inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiRle8 = 1;
inline constexpr uint32_t kBiRle4 = 2;
inline constexpr uint32_t kBiBitFields = 3;
inline constexpr uint32_t kBiAlphaBitFields = 6;

// A picture larger than this many pixels is refused rather than allocated.
inline constexpr uint64_t kDibMaxPixels = uint64_t{1} << 28;

// Pixels top row first, rows without padding. One channel when every colour
// of the table is a shade of grey, else three (R, G, B). An alpha byte of a
// 32-bit DIB is dropped, as a screen-compatible bitmap drops it.
struct FqxDibPixels {
  int32_t m_width = 0;
  int32_t m_height = 0;
  int m_channels = 0;
  int m_bpp = 0;  // bits per pixel of the DIB
  std::vector<uint8_t> m_pixels;
};

// The header at the start of an info block as a 40-byte header: a longer
// header is cut, a 12-byte core header widened. False when the block holds
// neither.
bool ReadBitmapInfoHeader(const uint8_t* info, size_t infoSize, BITMAPINFOHEADER* out);

// Decodes the DIB made of an info block (header, then masks or colour
// table) and a bits block. Takes 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, with bit fields, or run-length coded (RLE8, RLE4), either
// row order. False, with `out` left as it was, for anything else: a short
// block, a size of zero, more pixels than `maxPixels`, or no memory.
bool DibToPixels(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                 uint64_t maxPixels, FqxDibPixels* out);

}  // namespace fqx
