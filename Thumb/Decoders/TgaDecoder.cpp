// Truevision TGA: an 18-byte header, an optional id and colour map, then
// pixels raw or run-length coded (runs may cross rows), bottom-up unless the
// descriptor says otherwise.
#include <array>

#include "Thumb/Decoders/ByteCursor.h"
#include "Thumb/Decoders/ImageDecoders.h"
#include "libfqx/io/fqx_little_endian.h"

namespace hdx {
namespace {

// Alpha defaults to opaque, so sources without alpha need not set it.
struct Colour {
  uint8_t r = 0, g = 0, b = 0, a = 0xFF;
};

// One stored pixel or colour-map entry of `bits` bits.
Colour ReadColour(const uint8_t* p, int bits) {
  // Bit counts other than 15, 16, 24 and 32 leave opaque black.
  Colour c;
  switch (bits) {
    case 15:
    case 16: {
      // Little-endian 5-5-5 with red in the high bits; each 0..31 field scales to 0..255, e.g. 16
      // gives 16*255/31 = 131.
      const unsigned v = fqx::GetU16(p);
      c.r = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
      c.g = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
      c.b = static_cast<uint8_t>((v & 31) * 255 / 31);
      break;
    }
    case 24:
      // Stored order is blue, green, red, so the bytes are swapped into RGB.
      c = {p[2], p[1], p[0], 0xFF};
      break;
    case 32:
      c = {p[2], p[1], p[0], p[3]};
      break;
    default:
      break;
  }
  return c;
}

}  // namespace

// Parses the header, checks the type and depth pairs and reads the colour map. After allocating
// the output it walks raw or run-length pixel data in file order, and store places each pixel at
// its oriented position.
bool DecodeTga(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  ByteCursor h(data);
  const uint8_t idLength = h.U8();
  const uint8_t mapType = h.U8();
  const uint8_t imageType = h.U8();
  const uint16_t mapFirst = h.Le16();
  const uint16_t mapLength = h.Le16();
  const uint8_t mapBits = h.U8();
  h.Skip(4);  // origin
  const uint16_t width = h.Le16();
  const uint16_t height = h.Le16();
  const uint8_t depth = h.U8();
  const uint8_t descriptor = h.U8();
  if (!h.Ok() || request.frame != 0 || mapType > 1) return false;

  // Bit 3 marks run-length coding and the low bits give the kind, e.g. type 10 is run-length true
  // colour.
  const bool rle = imageType >= 9;
  const int kind = imageType & 7;  // 1 mapped, 2 true colour, 3 grey
  // Clearing bit 3 leaves 1..3 only for types 1-3 and 9-11; every other type fails here.
  if ((imageType & ~8) < 1 || (imageType & ~8) > 3) return false;
  if (kind == 1 && (mapType != 1 || depth != 8)) return false;
  if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  if (kind == 3 && depth != 8 && depth != 16) return false;
  // e.g. depth 15 takes 2 bytes a pixel.
  const int pixelBytes = (depth + 7) / 8;

  // Colour map: entries from mapFirst on; other indices are black.
  std::array<Colour, 256> map{};
  bool mapGrey = true;
  h.Skip(idLength);
  if (mapType == 1) {
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
    const size_t entryBytes = (mapBits + 7) / 8;
    // The product is taken in size_t so it cannot overflow, and the whole map must fit in what is
    // left.
    if (static_cast<size_t>(mapLength) * entryBytes > h.Left()) return false;
    for (unsigned i = 0; i < mapLength; ++i) {
      const Colour c = ReadColour(h.Here() + i * entryBytes, mapBits);
      const unsigned index = mapFirst + i;
      // Entries past index 255 are read over but never stored, since an 8-bit pixel index cannot
      // reach them.
      if (index < map.size()) {
        map[index] = c;
        // Only the stored entries decide greyness, so a mapped image whose map is all grey comes
        // out with one channel.
        mapGrey = mapGrey && c.r == c.g && c.g == c.b;
      }
    }
    h.Skip(static_cast<size_t>(mapLength) * entryBytes);
  }
  if (!h.Ok()) return false;

  const bool alpha = kind == 2 && depth == 32;
  // Grey images and all-grey maps give 1 channel, 32-bit true colour gives 4, and everything else
  // gives 3.
  const int channels = kind == 3 || (kind == 1 && mapGrey) ? 1 : alpha ? 4 : 3;
  if (!AllocatePixels(out, width, height, channels, request)) return false;

  const uint64_t total = uint64_t{width} * height;
  const bool topDown = descriptor & 0x20;
  const bool rightToLeft = descriptor & 0x10;
  // Turns the file-order index i into a place: rows run bottom-up unless descriptor bit 5 is set,
  // and right to left when bit 4 is set. E.g. width 4, height 3, bottom-up, i=1 is row 0, col 1,
  // stored at y=2.
  auto store = [&](uint64_t i, const uint8_t* p) {
    const uint64_t row = i / width;
    const uint64_t col = i % width;
    const uint64_t y = topDown ? row : height - 1 - row;
    const uint64_t x = rightToLeft ? width - 1 - col : col;
    uint8_t* dst = &out->pixels[(y * width + x) * channels];
    // Grey keeps only the first stored byte of each pixel.
    if (kind == 3) {
      dst[0] = p[0];
      return;
    }
    const Colour c = kind == 1 ? map[p[0]] : ReadColour(p, depth);
    if (channels == 1) {
      dst[0] = c.r;
      return;
    }
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    if (channels == 4) dst[3] = c.a;
  };

  const uint8_t* p = h.Here();
  size_t left = h.Left();
  uint64_t i = 0;
  if (!rle) {
    // Dividing avoids overflowing total * pixelBytes.
    if (left / pixelBytes < total) return false;
    for (; i < total; ++i) store(i, p + i * pixelBytes);
  } else {
    while (i < total) {
      if (left < 1) return false;
      const uint8_t packet = *p++;
      --left;
      // The low 7 bits hold count-1, so a packet covers 1..128 pixels; bit 7 means one pixel
      // repeated, otherwise count literal pixels follow.
      const uint64_t count = (packet & 0x7F) + 1u;
      if (packet & 0x80) {
        if (left < static_cast<size_t>(pixelBytes)) return false;
        // A run that goes past the last pixel is cut at total, while its bytes are still consumed.
        for (uint64_t k = 0; k < count && i < total; ++k) store(i++, p);
        p += pixelBytes;
        left -= pixelBytes;
      } else {
        if (left / pixelBytes < count) return false;
        for (uint64_t k = 0; k < count && i < total; ++k) store(i++, p + k * pixelBytes);
        p += count * pixelBytes;
        left -= count * pixelBytes;
      }
    }
  }
  // 15-bit data is reported as 16 bpp.
  out->bpp = depth == 15 ? 16 : depth;
  out->frameCount = 0;
  return true;
}

}  // namespace hdx
