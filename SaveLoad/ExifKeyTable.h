// The EXIF keys the catalog document stores: each "exif" entry names its key
// by its index in this table, so the order is part of the file format. The
// EXIF reader puts exactly these names into an item's "Exif" dictionary;
// rationals travel there as 12-byte ExifRational byte strings.
#pragma once

#include <cstdint>
#include <string_view>

// Value types of "exif" entries.
enum ExifValueType : uint16_t {
  EXIF_TYPE_NONE = 0,
  EXIF_TYPE_TEXT = 1,  // a byte string
  EXIF_TYPE_INT8 = 2,
  EXIF_TYPE_UINT8 = 3,
  EXIF_TYPE_INT16 = 4,
  EXIF_TYPE_UINT16 = 5,
  EXIF_TYPE_INT32 = 6,
  EXIF_TYPE_UINT32 = 7,
  EXIF_TYPE_FLOAT = 8,
  EXIF_TYPE_INT64 = 9,
  EXIF_TYPE_UINT64 = 10,
  EXIF_TYPE_DOUBLE = 11,
  EXIF_TYPE_URATIONAL = 12,
  EXIF_TYPE_SRATIONAL = 13,
};

struct ExifKeyEntry {
  const char* key;
  ExifValueType type;
};

constexpr int kExifKeyCount = 48;
extern const ExifKeyEntry ExifKeyTable[kExifKeyCount];

// The key's index (exact, case-sensitive comparison), or -1.
int ExifKeyIndex(std::string_view key);
// The key's value type, or 0 for a key outside the table.
int ExifKeyValueType(std::string_view key);
