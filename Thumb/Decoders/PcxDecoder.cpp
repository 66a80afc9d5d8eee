// ZSoft PCX: a 128-byte header, then scan lines of one to four planes, each
// plane `bytesPerLine` bytes, run-length coded as one stream. 256-colour
// pictures keep their palette in the last 769 bytes (0x0C, 256 x RGB);
// 16-colour ones in the header.
#include <array>

#include "Thumb/Decoders/ByteCursor.h"
#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kHeaderPalette = 16;
constexpr size_t kTailPaletteSize = 769;

}  // namespace

bool DecodePcx(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  ByteCursor h(data);
  const uint8_t maker = h.U8();
  h.U8();  // version
  const uint8_t encoding = h.U8();
  const uint8_t bits = h.U8();
  const uint16_t xMin = h.Le16();
  const uint16_t yMin = h.Le16();
  const uint16_t xMax = h.Le16();
  const uint16_t yMax = h.Le16();
  // The plane count sits at offset 65, after the header's 16-colour palette and one more byte.
  h.Skip(65 - h.Position());
  const uint8_t planes = h.U8();
  const uint16_t bytesPerLine = h.Le16();
  // Encoding 0 is raw bytes and 1 is run-length; other values are refused.
  if (!h.Ok() || data.size() < kHeaderSize || maker != 0x0A || encoding > 1 || request.frame != 0) return false;
  if (xMax < xMin || yMax < yMin || planes < 1 || planes > 4) return false;
  // Three layouts are taken. Packed pixels use one plane. One bit in each of two to four planes
  // combines into a colour index. One byte per plane gives RGB or RGBA.
  const bool packed = planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
  const bool planar1 = bits == 1 && planes > 1;
  const bool planar8 = bits == 8 && (planes == 3 || planes == 4);
  if (!packed && !planar1 && !planar8) return false;
  // Both bounds count, so xMin 0 and xMax 639 give a width of 640.
  const uint64_t width = xMax - xMin + 1u;
  const uint64_t height = yMax - yMin + 1u;
  // Each plane's line must hold a whole row: 640 one-bit pixels need at least 80 bytes.
  if (bytesPerLine < (width * bits + 7) / 8) return false;

  // Palette: 256 colours at the end, else the header's 16 (black and white
  // for one bit per pixel).
  std::array<uint8_t, 256 * 3> palette{};
  if (bits == 8 && planes == 1) {
    // Without the marker byte, 256-colour data is read as grey, index i being level i.
    const bool tail = data.size() >= kHeaderSize + kTailPaletteSize && data[data.size() - kTailPaletteSize] == 0x0C;
    for (unsigned i = 0; i < 256; ++i)
      for (unsigned c = 0; c < 3; ++c)
        palette[i * 3 + c] = tail ? data[data.size() - kTailPaletteSize + 1 + i * 3 + c] : static_cast<uint8_t>(i);
  } else if (bits == 1 && planes == 1) {
    // Index 0 stays black from the zeroed array.
    palette[3] = palette[4] = palette[5] = 0xFF;
  } else {
    for (size_t i = 0; i < 48; ++i) palette[i] = data[kHeaderPalette + i];
  }
  // The picture is grey only when all 256 entries have equal red, green and blue. The zeroed
  // unused entries count as grey, so the used entries decide.
  bool grey = !planar8;
  for (unsigned i = 0; i < 256 && grey; ++i) grey = palette[i * 3] == palette[i * 3 + 1] && palette[i * 3] == palette[i * 3 + 2];

  const int channels = planar8 ? planes : grey ? 1 : 3;
  if (!AllocatePixels(out, static_cast<int64_t>(width), static_cast<int64_t>(height), channels, request)) return false;

  const size_t lineBytes = static_cast<size_t>(bytesPerLine) * planes;
  std::vector<uint8_t> line(lineBytes);
  const uint8_t* p = data.data() + kHeaderSize;
  const uint8_t* end = data.data() + data.size();
  uint8_t run = 0;
  uint8_t runValue = 0;
  for (uint64_t y = 0; y < height; ++y) {
    // Runs may carry over from one line to the next.
    for (size_t k = 0; k < lineBytes;) {
      if (run) {
        line[k++] = runValue;
        --run;
        continue;
      }
      if (p == end) return false;
      const uint8_t b = *p++;
      // A byte with its top two bits set holds a count in its low six bits, and the next byte is
      // the value: 0xC3 0x41 gives three 0x41 bytes.
      if (encoding == 1 && (b & 0xC0) == 0xC0) {
        if (p == end) return false;
        run = b & 0x3F;
        runValue = *p++;
      } else {
        line[k++] = b;
      }
    }
    uint8_t* dst = &out->pixels[y * width * channels];
    for (uint64_t x = 0; x < width; ++x) {
      if (planar8) {
        // Planes follow one another within the line, one plane per channel.
        for (int c = 0; c < planes; ++c) dst[x * channels + c] = line[c * bytesPerLine + x];
        continue;
      }
      unsigned index = 0;
      if (packed) {
        const unsigned perByte = 8 / bits;
        // Pixels fill each byte from its high bits: with 2 bits per pixel, x = 5 is in byte 1 at
        // shift 4.
        index = (line[x / perByte] >> (8 - bits - (x % perByte) * bits)) & ((1u << bits) - 1);
      } else {
        // Plane c gives bit c of the index, so four planes reach all 16 header colours.
        for (int c = 0; c < planes; ++c) index |= ((line[c * bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << c;
      }
      if (channels == 1) {
        dst[x] = palette[index * 3];
      } else {
        for (int c = 0; c < 3; ++c) dst[x * 3 + c] = palette[index * 3 + c];
      }
    }
  }
  out->bpp = bits * planes;
  out->frameCount = 0;
  return true;
}

}  // namespace hdx
