// The input of the catalog reader harnesses: the first byte picks a valid
// header (minor version 1 to 4, UTF-16 or ANSI) to put in front of the rest,
// or none (high bit set), so most inputs reach the chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "SaveLoad/CatalogBytes.h"

// `size` is at least 1.
inline std::string CatalogReaderInput(const uint8_t* data, size_t size) {
  const uint8_t mode = data[0];
  std::string bytes;
  if (!(mode & 0x80)) {
    const char version[4] = {'0', '1', '0', static_cast<char>('1' + mode % 4)};
    bytes = hdxtest::FileHeader(version, (mode & 0x04) ? 1 : 4);
  }
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  return bytes;
}
