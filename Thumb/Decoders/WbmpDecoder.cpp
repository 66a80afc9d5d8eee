// Wireless bitmap, type 0: a type and a header byte, width and height as
// multi-byte integers (seven bits a byte, high bit set on all but the last),
// then rows of one bit per pixel, each row whole bytes; 1 is white.
#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

// At most five bytes: enough for 32 bits.
bool ReadMultiByte(ImageBytes data, size_t* at, uint32_t* value) {
  uint64_t v = 0;
  for (int i = 0; i < 5; ++i) {
    if (*at >= data.size()) return false;
    const uint8_t b = data[(*at)++];
    v = v << 7 | (b & 0x7F);
    if (!(b & 0x80)) {
      if (v > UINT32_MAX) return false;
      *value = static_cast<uint32_t>(v);
      return true;
    }
  }
  return false;
}

}  // namespace

bool DecodeWbmp(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  size_t at = 0;
  uint32_t type = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!ReadMultiByte(data, &at, &type) || type != 0 || request.frame != 0) return false;
  if (at >= data.size() || data[at++] != 0) return false;  // type 0 has no extension headers
  if (!ReadMultiByte(data, &at, &width) || !ReadMultiByte(data, &at, &height)) return false;
  if (width == 0 || height == 0) return false;
  const uint64_t rowBytes = (uint64_t{width} + 7) / 8;
  if ((data.size() - at) / rowBytes < height) return false;
  if (!AllocatePixels(out, width, height, 1, request)) return false;
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* row = data.data() + at + y * rowBytes;
    uint8_t* dst = &out->pixels[y * width];
    for (uint64_t x = 0; x < width; ++x) dst[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFF : 0x00;
  }
  out->bpp = 1;
  out->frameCount = 0;
  return true;
}

}  // namespace hdx
