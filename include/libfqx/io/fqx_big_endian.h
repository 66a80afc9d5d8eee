// Big-endian integers in byte buffers, for the outside formats that store
// them so (JPEG segments, EXIF in Motorola order, SCSI replies, 16-bit PNM
// samples). Callers check the bounds.
#pragma once

#include <cstdint>

namespace fqx {

inline uint16_t GetU16Be(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t GetU24Be(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }
inline uint32_t GetU32Be(const uint8_t* p) { return uint32_t{p[0]} << 24 | GetU24Be(p + 1); }

// An unsigned number of `bytes` (1 to 8) bytes, as command blocks lay out
// their addresses and lengths.
inline uint64_t GetUBe(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}
inline void PutUBe(uint8_t* p, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

}  // namespace fqx
