// Portable any-map: "P1" to "P6" (bit map, grey map, pix map; text or raw),
// a header of decimal numbers with "#" comments, then the samples. Raw
// samples above a maximum of 255 take two bytes, high byte first.
#include "Thumb/Decoders/ImageDecoders.h"
#include "libfqx/io/fqx_big_endian.h"

namespace hdx {
namespace {

class Header {
 public:
  explicit Header(ImageBytes data) : m_data(data) {}

  void SkipSpace() {
    while (m_at < m_data.size()) {
      const uint8_t c = m_data[m_at];
      if (c == '#') {
        while (m_at < m_data.size() && m_data[m_at] != '\n' && m_data[m_at] != '\r') ++m_at;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++m_at;
      } else {
        return;
      }
    }
  }
  bool Number(uint32_t* value) {
    SkipSpace();
    uint64_t v = 0;
    const size_t start = m_at;
    while (m_at < m_data.size() && m_data[m_at] >= '0' && m_data[m_at] <= '9') {
      v = v * 10 + (m_data[m_at++] - '0');
      if (v > INT32_MAX) return false;
    }
    *value = static_cast<uint32_t>(v);
    return m_at > start;
  }
  // A text bit: one "0" or "1", with or without space around it.
  bool Bit(uint32_t* value) {
    SkipSpace();
    if (m_at >= m_data.size() || (m_data[m_at] != '0' && m_data[m_at] != '1')) return false;
    *value = m_data[m_at++] - '0';
    return true;
  }
  // The single white-space byte that ends the header of a raw map.
  bool EndOfHeader() {
    if (m_at >= m_data.size()) return false;
    ++m_at;
    return true;
  }
  size_t At() const { return m_at; }
  size_t Left() const { return m_data.size() - m_at; }

 private:
  ImageBytes m_data;
  size_t m_at = 2;
};

uint8_t Scale(uint32_t sample, uint32_t maximum) {
  if (sample >= maximum) return 0xFF;
  return static_cast<uint8_t>((uint64_t{sample} * 255 + maximum / 2) / maximum);
}

}  // namespace

bool DecodePnm(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  if (data.size() < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6' || request.frame != 0) return false;
  const int kind = data[1] - '0';
  const bool text = kind <= 3;
  const bool bitmap = kind == 1 || kind == 4;
  const int channels = (kind == 3 || kind == 6) ? 3 : 1;
  Header header(data);
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t maximum = 1;
  if (!header.Number(&width) || !header.Number(&height)) return false;
  if (!bitmap && (!header.Number(&maximum) || maximum == 0 || maximum > 65535)) return false;
  if (!text && !header.EndOfHeader()) return false;
  if (width == 0 || height == 0) return false;

  const uint64_t samples = uint64_t{width} * height * channels;
  const int sampleBytes = maximum > 255 ? 2 : 1;
  const uint64_t rowBytes = (uint64_t{width} + 7) / 8;
  // Every sample takes at least a byte (text) or exactly its bytes (raw):
  // a short file is refused before anything is allocated.
  if (text && header.Left() < samples) return false;
  if (!text && bitmap && header.Left() / rowBytes < height) return false;
  if (!text && !bitmap && header.Left() / sampleBytes < samples) return false;
  if (!AllocatePixels(out, width, height, channels, request)) return false;

  uint8_t* dst = out->pixels.data();
  const uint8_t* raw = data.data() + header.At();
  for (uint64_t i = 0; i < samples; ++i) {
    uint32_t v = 0;
    if (kind == 1) {
      if (!header.Bit(&v)) return false;
      dst[i] = v ? 0x00 : 0xFF;
    } else if (text) {
      if (!header.Number(&v)) return false;
      dst[i] = Scale(v, maximum);
    } else if (bitmap) {
      const uint64_t x = i % width;
      const uint64_t y = i / width;
      dst[i] = ((raw[y * rowBytes + x / 8] >> (7 - x % 8)) & 1) ? 0x00 : 0xFF;
    } else {
      v = sampleBytes == 2 ? fqx::GetU16Be(&raw[i * 2]) : raw[i];
      dst[i] = Scale(v, maximum);
    }
  }
  out->bpp = bitmap ? 1 : channels * 8;
  out->frameCount = 0;
  return true;
}

}  // namespace hdx
