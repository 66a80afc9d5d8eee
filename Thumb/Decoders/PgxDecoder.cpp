// PGX, the JPEG 2000 test format: one grey component. A text line
// "PG <ML|LM> [+|-]<depth> <width> <height>" (ML: high byte first), then the
// samples in one, two or four bytes each as the depth needs.
#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// Reads a decimal number after blanks; it fails when there are no digits or the value passes
// INT32_MAX.
bool Number(ImageBytes data, size_t* at, uint32_t* value) {
  while (*at < data.size() && IsBlank(data[*at])) ++*at;
  uint64_t v = 0;
  const size_t start = *at;
  while (*at < data.size() && data[*at] >= '0' && data[*at] <= '9') {
    v = v * 10 + (data[(*at)++] - '0');
    if (v > INT32_MAX) return false;
  }
  *value = static_cast<uint32_t>(v);
  return *at > start;
}

}  // namespace

bool DecodePgx(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  if (data.size() < 6 || data[0] != 'P' || data[1] != 'G' || !IsBlank(data[2]) || request.frame != 0) return false;
  // More blanks may follow 'PG'; the check above already made sure there is at least one.
  size_t at = 2;
  while (at < data.size() && IsBlank(data[at])) ++at;
  if (data.size() - at < 2) return false;
  const bool bigEndian = data[at] == 'M' && data[at + 1] == 'L';
  if (!bigEndian && !(data[at] == 'L' && data[at + 1] == 'M')) return false;
  at += 2;
  bool sign = false;
  while (at < data.size() && (IsBlank(data[at]) || data[at] == '+' || data[at] == '-')) sign = data[at++] == '-' || sign;
  uint32_t depth = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!Number(data, &at, &depth) || !Number(data, &at, &width) || !Number(data, &at, &height)) return false;
  while (at < data.size() && IsBlank(data[at])) ++at;
  if (at < data.size() && data[at] == '\r') ++at;
  // The header line must end with LF, with an optional CR before it.
  if (at >= data.size() || data[at++] != '\n') return false;
  if (depth < 1 || depth > 31 || width == 0 || height == 0) return false;

  // Depth 12 takes two bytes per sample and depth 20 takes four.
  const size_t sampleBytes = depth <= 8 ? 1 : depth <= 16 ? 2 : 4;
  const uint64_t count = uint64_t{width} * height;
  // Dividing rather than multiplying keeps the size check from overflowing.
  if ((data.size() - at) / sampleBytes < count) return false;
  if (!AllocatePixels(out, width, height, 1, request)) return false;

  const uint8_t* p = data.data() + at;
  const uint64_t maximum = (uint64_t{1} << depth) - 1;
  for (uint64_t i = 0; i < count; ++i, p += sampleBytes) {
    uint64_t v = 0;
    // Builds the value high byte first; for LM the last byte of each sample is the highest.
    for (size_t b = 0; b < sampleBytes; ++b) v |= uint64_t{p[bigEndian ? b : sampleBytes - 1 - b]} << (8 * (sampleBytes - 1 - b));
    // Masking drops sign-extension bits: a 12-bit -2048 stored as 0xF800 keeps 0x800, which the
    // flip below turns into 0.
    v &= maximum;
    if (sign) v ^= uint64_t{1} << (depth - 1);  // two's complement to offset binary
    // Deep samples keep their top 8 bits; shallow ones are scaled with rounding, so a 1-bit 1
    // becomes 255.
    out->pixels[i] = static_cast<uint8_t>(depth > 8 ? v >> (depth - 8) : (v * 255 + maximum / 2) / maximum);
  }
  out->bpp = 8;
  out->frameCount = 0;
  return true;
}

}  // namespace hdx
