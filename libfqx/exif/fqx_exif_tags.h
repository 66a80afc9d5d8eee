// The EXIF and GPS tags the reader keeps, with their dictionary keys and how
// each value is stored. The key names are fixed: the document file stores
// them by index and the EXIF columns look them up by name.
#pragma once

#include <cstdint>

namespace fqx {

// Formats 1 to 12 of a directory entry; 0 counts no bytes.
constexpr int kExifMaxFormat = 12;
constexpr uint8_t kExifFormatSize[kExifMaxFormat + 1] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

constexpr int kExifFormatURational = 5;
constexpr int kExifFormatSRational = 10;

enum class ExifTagKind {
  kBytes,         // the value's bytes as stored
  kFixedBytes,    // the first `fixedSize` bytes, zero-filled when shorter
  kInt32,
  kUInt32,
  kIso,           // int32; small values are film-speed steps, times 200
  kDimension,     // int32 that also raises the largest pixel dimension
  kRational,      // ExifRational
  kSubDirectory,  // offset of a directory walked with the same table
  kGpsDirectory,  // offset of the GPS directory
};

struct ExifTagInfo {
  uint16_t tag;
  const char* key;
  ExifTagKind kind;
  uint8_t fixedSize;
};

// Null for a tag the reader skips.
const ExifTagInfo* FindExifTag(unsigned tag);

enum class GpsTagKind {
  kBytes,
  kFixedBytes,
  kVersion,     // 4 bytes, also written to the debug output
  kRational,
  kCoordinate,  // key + ".Component", ".d", ".m" and, with 3 components, ".s"
  kTimeStamp,   // key + ".h", ".m", ".s"
};

struct GpsTagInfo {
  uint16_t tag;
  const char* key;
  GpsTagKind kind;
  uint8_t fixedSize;
};

const GpsTagInfo* FindGpsTag(unsigned tag);

}  // namespace fqx
