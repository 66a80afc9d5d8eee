// Sun raster: a 32-byte big-endian header (magic, width, height, depth,
// length, type, map type, map length), a colour map of three planes (all
// reds, then greens, then blues), then rows padded to 16 bits. Type 2 codes
// bytes as runs: 0x80 n v is n + 1 times v, 0x80 0 a literal 0x80. Pixels of
// 24 and 32 bits are BGR (XBGR) except in type 3, which is RGB.
#include <array>
#include <new>

#include "Thumb/Decoders/ByteCursor.h"
#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

constexpr uint32_t kMagic = 0x59A66A95;
constexpr uint32_t kTypeRle = 2;
constexpr uint32_t kTypeRgb = 3;
constexpr uint32_t kMapNone = 0;
constexpr uint32_t kMapEqualRgb = 1;

// Expands the run-length coded bytes into exactly `out.size()` bytes.
bool Unpack(const uint8_t* p, size_t size, std::vector<uint8_t>& out) {
  size_t k = 0;
  size_t i = 0;
  while (k < out.size()) {
    if (i >= size) return false;
    const uint8_t b = p[i++];
    if (b != 0x80) {
      out[k++] = b;
      continue;
    }
    if (i >= size) return false;
    const uint8_t n = p[i++];
    if (n == 0) {
      out[k++] = 0x80;
      continue;
    }
    if (i >= size) return false;
    const uint8_t v = p[i++];
    for (unsigned r = 0; r <= n && k < out.size(); ++r) out[k++] = v;
  }
  return true;
}

}  // namespace

bool DecodeRas(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  ByteCursor h(data);
  const uint32_t magic = h.Be32();
  const uint32_t width = h.Be32();
  const uint32_t height = h.Be32();
  const uint32_t depth = h.Be32();
  h.Be32();  // length of the pixels: zero in old files
  const uint32_t type = h.Be32();
  const uint32_t mapType = h.Be32();
  const uint32_t mapLength = h.Be32();
  if (!h.Ok() || magic != kMagic || request.frame != 0) return false;
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return false;
  if (type > kTypeRgb || (mapType != kMapNone && mapType != kMapEqualRgb)) return false;
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
  if (mapLength > h.Left()) return false;

  std::array<uint8_t, 256 * 3> map{};
  bool grey = true;
  const bool mapped = mapType == kMapEqualRgb && mapLength >= 3 && depth <= 8;
  if (mapped) {
    const uint32_t entries = mapLength / 3;
    for (uint32_t i = 0; i < entries && i < 256; ++i) {
      for (uint32_t c = 0; c < 3; ++c) map[i * 3 + c] = h.Here()[c * entries + i];
      grey = grey && map[i * 3] == map[i * 3 + 1] && map[i * 3] == map[i * 3 + 2];
    }
  } else if (depth == 1) {  // no map: 0 white, 1 black
    map[0] = map[1] = map[2] = 0xFF;
  } else if (depth == 8) {
    for (unsigned i = 0; i < 256; ++i) map[i * 3] = map[i * 3 + 1] = map[i * 3 + 2] = static_cast<uint8_t>(i);
  }
  h.Skip(mapLength);
  if (depth > 8) grey = false;

  const uint64_t rowBytes = (uint64_t{width} * depth + 15) / 16 * 2;
  const int channels = grey ? 1 : 3;
  if (uint64_t{width} * height > request.maxPixels) return false;
  std::vector<uint8_t> rows;
  const uint8_t* bits = h.Here();
  if (type == kTypeRle) {
    try {
      rows.resize(rowBytes * height);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!Unpack(h.Here(), h.Left(), rows)) return false;
    bits = rows.data();
  } else if (h.Left() / rowBytes < height) {
    return false;
  }
  if (!AllocatePixels(out, width, height, channels, request)) return false;

  const bool rgbOrder = type == kTypeRgb;
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* row = bits + y * rowBytes;
    uint8_t* dst = &out->pixels[y * width * channels];
    for (uint64_t x = 0; x < width; ++x) {
      if (depth > 8) {
        const uint8_t* s = row + x * (depth / 8) + (depth == 32 ? 1 : 0);
        dst[x * 3] = rgbOrder ? s[0] : s[2];
        dst[x * 3 + 1] = s[1];
        dst[x * 3 + 2] = rgbOrder ? s[2] : s[0];
        continue;
      }
      const unsigned index = depth == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
      if (channels == 1) {
        dst[x] = map[index * 3];
      } else {
        for (int c = 0; c < 3; ++c) dst[x * 3 + c] = map[index * 3 + c];
      }
    }
  }
  out->bpp = static_cast<int>(depth);
  out->frameCount = 0;
  return true;
}

}  // namespace hdx
