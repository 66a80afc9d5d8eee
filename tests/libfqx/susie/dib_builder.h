// Builds DIB info and bits blocks for the tests, field by field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fqxtest {

using Bytes = std::vector<uint8_t>;

inline void PutLe(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 40-byte header followed by `table` (colour entries 0x00RRGGBB, or masks
// for bit fields).
inline Bytes DibInfo(int32_t width, int32_t height, int bpp, uint32_t compression = 0,
                     std::initializer_list<uint32_t> table = {}, uint32_t coloursUsed = 0) {
  Bytes b;
  PutLe(b, 40, 4);
  PutLe(b, static_cast<uint32_t>(width), 4);
  PutLe(b, static_cast<uint32_t>(height), 4);
  PutLe(b, 1, 2);
  PutLe(b, static_cast<uint32_t>(bpp), 2);
  PutLe(b, compression, 4);
  for (int i = 0; i < 3; ++i) PutLe(b, 0, 4);  // image size, resolution
  PutLe(b, coloursUsed, 4);
  PutLe(b, 0, 4);
  for (uint32_t entry : table) PutLe(b, entry, 4);  // RGBQUAD: blue first
  return b;
}

}  // namespace fqxtest
