// Big-endian integers in byte buffers, for the outside formats that store
// them so (JPEG segments, EXIF in Motorola order, SCSI replies, 16-bit PNM
// samples). Callers check the bounds.
#pragma once

#include <cstdint>

namespace fqx {

inline uint16_t GetU16Be(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t GetU24Be(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }
inline uint32_t GetU32Be(const uint8_t* p) { return uint32_t{p[0]} << 24 | GetU24Be(p + 1); }

}  // namespace fqx
