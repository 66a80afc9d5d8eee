/*
 * Turns a device-independent bitmap, given as header-and-palette bytes plus pixel bytes, into
 * top-down 8-bit pixels, either grey with one channel or RGB with three. ReadBitmapInfoHeader
 * normalises the 12-byte core header and the 40-byte-or-longer headers into one BITMAPINFOHEADER.
 * DibToPixels checks depth, compression and size, picks channel masks and the palette, then
 * decodes either run-length data through DecodeRle or plain rows. Palette indices from both paths
 * go through MapIndices to become output colours.
 */
#include "libfqx/susie/fqx_dib.h"

#include <array>
#include <bit>
#include <climits>
#include <new>

#include "libfqx/io/fqx_little_endian.h"

namespace fqx {
namespace {

// Header sizes as stored in the header's first four bytes.
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV2HeaderSize = 52;  // the first with masks inside the header
constexpr uint32_t kOs2HeaderSize = 64;

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  // shift is the lowest set bit and max the mask moved down, e.g. 0x03E0 gives shift 5, max 31.
  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  // Scales with rounding to 0..255: value 16 of max 31 gives (16*255+15)/31 = 132. A zero mask
  // always gives 0.
  uint8_t Of(uint32_t pixel) const {
    if (!max) return 0;
    const uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

struct Palette {
  std::array<uint8_t, 256 * 3> rgb{};  // entries past the table stay black
  // Stays true until an entry with unequal components is read, and then selects one-channel
  // output.
  bool grey = true;
};

// Allowed bit depths for each compression; any other compression value is rejected.
bool ValidDepth(uint32_t compression, int bpp) {
  switch (compression) {
    case kBiRgb:
      return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    case kBiRle8:
      return bpp == 8;
    case kBiRle4:
      return bpp == 4;
    case kBiBitFields:
    case kBiAlphaBitFields:
      return bpp == 16 || bpp == 32;
    default:
      return false;
  }
}

// Writes the palette colour of each index; `indices` is top-down.
void MapIndices(const uint8_t* indices, size_t count, const Palette& palette, int channels, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) {
    // Indices are below 256, so index*3 stays inside the 768-byte table; out holds count bytes for
    // grey and 3*count otherwise.
    const uint8_t* c = &palette.rgb[indices[i] * 3];
    if (channels == 1) {
      out[i] = c[0];
    } else {
      out[i * 3] = c[0];
      out[i * 3 + 1] = c[1];
      out[i * 3 + 2] = c[2];
    }
  }
}

// Run-length coded rows into one index per pixel, top-down. Runs and moves
// that leave the picture are clipped; the data's end ends the picture.
void DecodeRle(const uint8_t* bits, size_t size, bool rle8, uint64_t width, uint64_t height, bool topDown,
               uint8_t* indices) {
  uint64_t x = 0;
  uint64_t y = 0;  // rows in file order
  // Writes only inside the picture but always advances x, so the rest of a run past the right edge
  // is dropped; y counts rows in file order and is flipped for bottom-up pictures.
  auto put = [&](uint8_t value) {
    if (x < width && y < height) indices[(topDown ? y : height - 1 - y) * width + x] = value;
    ++x;
  };
  size_t p = 0;
  // Each command needs two bytes; decoding also stops once every row is passed. Pixels never
  // written keep index 0.
  while (p + 1 < size && y < height) {
    const uint8_t n = bits[p];
    const uint8_t c = bits[p + 1];
    p += 2;
    if (n) {
      // Four-bit runs alternate high then low nibble, e.g. n=3, c=0x12 gives 1, 2, 1.
      for (unsigned k = 0; k < n; ++k) put(rle8 ? c : (k & 1) ? (c & 0x0F) : (c >> 4));
      continue;
    }
    if (c == 0) {  // end of row
      x = 0;
      ++y;
    } else if (c == 1) {  // end of picture
      return;
    } else if (c == 2) {  // move right and up
      if (p + 1 >= size) return;
      x += bits[p];
      y += bits[p + 1];
      p += 2;
    } else {  // c literal pixels, padded to a 16-bit boundary
      // Four-bit literals pack two per byte, so c=5 needs 3 bytes; the step below then skips 4 to
      // stay on an even boundary.
      const size_t bytes = rle8 ? c : (c + 1u) / 2;
      if (bytes > size - p) return;
      for (unsigned k = 0; k < c; ++k) {
        const uint8_t b = bits[p + (rle8 ? k : k / 2)];
        put(rle8 ? b : (k & 1) ? (b & 0x0F) : (b >> 4));
      }
      p += bytes + (bytes & 1);
    }
  }
}

}  // namespace

// A core header has 16-bit width, height, planes and depth; it is reported with size 40 and every
// other field zero. Longer headers are read only through byte 40 but keep their real size. Null
// pointers or too few bytes give false.
bool ReadBitmapInfoHeader(const uint8_t* info, size_t infoSize, BITMAPINFOHEADER* out) {
  if (!info || !out || infoSize < 4) return false;
  const uint32_t size = GetU32(info);
  BITMAPINFOHEADER h{};
  if (size == kCoreHeaderSize) {
    if (infoSize < kCoreHeaderSize) return false;
    h.biSize = kInfoHeaderSize;
    h.biWidth = GetU16(info + 4);
    h.biHeight = GetU16(info + 6);
    h.biPlanes = GetU16(info + 8);
    h.biBitCount = GetU16(info + 10);
    *out = h;
    return true;
  }
  if (size < kInfoHeaderSize || infoSize < kInfoHeaderSize) return false;
  h.biSize = size;
  h.biWidth = static_cast<int32_t>(GetU32(info + 4));
  h.biHeight = static_cast<int32_t>(GetU32(info + 8));
  h.biPlanes = GetU16(info + 12);
  h.biBitCount = GetU16(info + 14);
  h.biCompression = GetU32(info + 16);
  h.biSizeImage = GetU32(info + 20);
  h.biXPelsPerMeter = static_cast<int32_t>(GetU32(info + 24));
  h.biYPelsPerMeter = static_cast<int32_t>(GetU32(info + 28));
  h.biClrUsed = GetU32(info + 32);
  h.biClrImportant = GetU32(info + 36);
  *out = h;
  return true;
}

bool DibToPixels(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                 uint64_t maxPixels, FqxDibPixels* out) {
  BITMAPINFOHEADER h;
  if (!out || !ReadBitmapInfoHeader(info, infoSize, &h)) return false;
  // Read again from the bytes because biSize is 40 for a core header.
  const uint32_t headerSize = GetU32(info);
  const bool core = headerSize == kCoreHeaderSize;
  const int bpp = h.biBitCount;
  const uint32_t compression = h.biCompression;
  // OS/2 2.x reuses 3 and 4 for Huffman and 24-bit run lengths.
  if (headerSize == kOs2HeaderSize && compression >= kBiBitFields) return false;
  if (!ValidDepth(compression, bpp)) return false;
  // Rejects a width that is zero or negative, a zero height, and INT32_MIN; a negative height
  // marks a top-down picture.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  const bool topDown = h.biHeight < 0;
  const uint64_t width = static_cast<uint64_t>(h.biWidth);
  const uint64_t height = static_cast<uint64_t>(topDown ? -int64_t{h.biHeight} : int64_t{h.biHeight});
  // Each side is below 2^31, so the product cannot overflow 64 bits.
  if (width * height > maxPixels) return false;

  // Masks: inside a long header, else right after a 40-byte one.
  uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  // Default masks: 8-8-8 for 32 bits, 5-5-5 for 16 bits.
  if (bpp == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  size_t tableOffset = headerSize;
  // Masks are always read at byte 40: inside the header from 52 bytes up, right after a 40-byte
  // header otherwise, in which case the colour table starts past the 12 or 16 mask bytes.
  if (compression == kBiBitFields || compression == kBiAlphaBitFields) {
    size_t at = kInfoHeaderSize;
    if (headerSize < kV2HeaderSize) tableOffset += compression == kBiAlphaBitFields ? 16 : 12;
    if (infoSize < at + 12) return false;
    for (int i = 0; i < 3; ++i) masks[i] = GetU32(info + at + 4 * i);
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

  Palette palette;
  if (bpp <= 8) {
    const uint32_t full = 1u << bpp;
    // biClrUsed wins when nonzero and below 2^bpp, e.g. 16 entries at 8 bpp; otherwise the full
    // 2^bpp.
    const uint32_t count = (h.biClrUsed && h.biClrUsed < full) ? h.biClrUsed : full;
    const size_t entry = core ? 3 : 4;
    // Entries are stored blue, green, red (3 bytes in a core header, 4 otherwise); present stops
    // reads at the end of info.
    const size_t present = infoSize > tableOffset ? (infoSize - tableOffset) / entry : 0;
    for (uint32_t i = 0; i < count && i < present; ++i) {
      const uint8_t* e = info + tableOffset + i * entry;
      palette.rgb[i * 3] = e[2];
      palette.rgb[i * 3 + 1] = e[1];
      palette.rgb[i * 3 + 2] = e[0];
      if (e[0] != e[1] || e[1] != e[2]) palette.grey = false;
    }
  } else {
    palette.grey = false;
  }

  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  // Rows are padded to four bytes: width 10 at 24 bpp gives (240+31)/32*4 = 32.
  const uint64_t stride = (width * bpp + 31) / 32 * 4;
  // Dividing instead of multiplying stride by height avoids overflow.
  if (!rle && (!bits || bitsSize / stride < height)) return false;
  if (rle && !bits) return false;

  FqxDibPixels result;
  result.m_width = h.biWidth;
  result.m_height = static_cast<int32_t>(height);
  result.m_channels = palette.grey ? 1 : 3;
  result.m_bpp = bpp;
  std::vector<uint8_t> indices;
  try {
    result.m_pixels.resize(width * height * result.m_channels);
    // Run-length data needs a whole plane of indices; plain rows reuse one row's worth.
    if (bpp <= 8) indices.resize(rle ? width * height : width);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int channels = result.m_channels;

  if (rle) {
    DecodeRle(bits, bitsSize, compression == kBiRle8, width, height, topDown, indices.data());
    MapIndices(indices.data(), indices.size(), palette, channels, result.m_pixels.data());
    *out = std::move(result);
    return true;
  }

  for (uint64_t y = 0; y < height; ++y) {
    // Output rows run top-down; for bottom-up files the source row is taken from the end.
    const uint8_t* row = bits + stride * (topDown ? y : height - 1 - y);
    uint8_t* dst = result.m_pixels.data() + y * width * channels;
    if (bpp <= 8) {
      const unsigned perByte = 8 / bpp;
      const unsigned mask = (1u << bpp) - 1;
      for (uint64_t x = 0; x < width; ++x) {
        // The leftmost pixel sits in the high bits: at 4 bpp, x=0 shifts by 4 and x=1 by 0.
        const unsigned shift = 8 - bpp - (x % perByte) * bpp;
        indices[x] = static_cast<uint8_t>((row[x / perByte] >> shift) & mask);
      }
      MapIndices(indices.data(), width, palette, channels, dst);
      continue;
    }
    for (uint64_t x = 0; x < width; ++x, dst += 3) {
      if (bpp == 24) {
        const uint8_t* s = row + x * 3;
        dst[0] = s[2];
        dst[1] = s[1];
        dst[2] = s[0];
        continue;
      }
      // Pixels are little-endian words split by the masks; 32-bit plain pixels use the default
      // masks, so the top byte is dropped.
      const uint32_t pixel = bpp == 16 ? GetU16(row + x * 2) : GetU32(row + x * 4);
      dst[0] = red.Of(pixel);
      dst[1] = green.Of(pixel);
      dst[2] = blue.Of(pixel);
    }
  }
  *out = std::move(result);
  return true;
}

}  // namespace fqx
