// The TIFF block inside an APP1 "Exif" section: its header and the walk over
// its directories. Positions are offsets from the block start; every one is
// checked against the block size before a byte behind it is read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "libfqx/exif/fqx_exif_dict_put.h"
#include "libfqx/exif/fqx_exif_reader.h"
#include "libfqx/exif/fqx_exif_tags.h"
#include "libfqx/io/fqx_big_endian.h"
#include "libfqx/io/fqx_little_endian.h"
#include "platform/debug_output.h"

namespace {

constexpr size_t kExifHeaderSize = 6;  // "Exif\0\0" before the block
constexpr uint32_t kTiffHeaderSize = 8;
constexpr uint32_t kEntrySize = 12;
// Directory links may loop or fan out; real files have about five
// directories, nested three deep.
constexpr int kMaxDirectoryDepth = 8;
constexpr size_t kMaxDirectories = 32;

// The processor's truncation, defined here for NaN and numbers out of range
// (they give the lowest value), which picture files can hold.
int32_t Truncate32(double x) {
  if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
  return std::numeric_limits<int32_t>::min();
}

int64_t Truncate64(double x) {
  if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<int64_t>(x);
  return std::numeric_limits<int64_t>::min();
}

}  // namespace

struct ExifReader::Block {
  Block(const uint8_t* b, uint32_t n) : base(b), size(n), entriesLeft(n / kEntrySize) {}

  const uint8_t* base;
  uint32_t size;
  std::vector<uint32_t> walked;  // directories entered, the GPS one included
  // Directories that do not overlap hold no more entries than fit in the
  // block once; more means overlapping tables, read over and over.
  uint32_t entriesLeft;

  bool TakeEntries(unsigned count) {
    if (count > entriesLeft) return false;
    entriesLeft -= count;
    return true;
  }
};

// An entry's value: `bytes` (components times the format's size) lie at
// `place`, inside the block; an inline place has 4 bytes.
struct ExifReader::Value {
  int format;
  uint32_t components;
  const uint8_t* place;
  uint32_t bytes;
};

unsigned ExifReader::Read16(const uint8_t* p) const { return m_motorola ? fqx::GetU16Be(p) : fqx::GetU16(p); }

int32_t ExifReader::Read32(const uint8_t* p) const {
  return static_cast<int32_t>(m_motorola ? fqx::GetU32Be(p) : fqx::GetU32(p));
}

bool ExifReader::ReadExifBlock(const uint8_t* payload, size_t sectionLength) {
  m_largestDimension = 0;
  size_t payloadSize = sectionLength - 2;
  if (payloadSize < kExifHeaderSize || payload[4] != 0 || payload[5] != 0) {
    SetError(L"Incorrect Exif header");
    return false;
  }
  const uint8_t* mark = payload + kExifHeaderSize;
  if (payloadSize >= kExifHeaderSize + 2 && mark[0] == 'I' && mark[1] == 'I') {
    m_motorola = false;
  } else if (payloadSize >= kExifHeaderSize + 2 && mark[0] == 'M' && mark[1] == 'M') {
    m_motorola = true;
  } else {
    SetError(L"Invalid Exif alignment marker.");
    return false;
  }
  Block block(mark, static_cast<uint32_t>(payloadSize - kExifHeaderSize));
  if (block.size < kTiffHeaderSize || Read16(block.base + 2) != 42) {
    SetError(L"Invalid Exif start (1)");
    return false;
  }
  int32_t first = Read32(block.base + 4);
  if (first < 8 || first > 16) {
    SetError(L"Suspicious offset of first IFD value");
    return false;
  }
  // Offsets 9 to 16 are accepted, but the directory is read at 8.
  if (!WalkDirectory(block, kTiffHeaderSize, 0)) return false;
  StoreCcdWidthInches();
  return true;
}

bool ExifReader::EnterDirectory(Block& block, uint32_t dir, int depth) {
  if (depth >= kMaxDirectoryDepth || block.walked.size() >= kMaxDirectories) return false;
  if (std::find(block.walked.begin(), block.walked.end(), dir) != block.walked.end())
    return false;
  block.walked.push_back(dir);
  return true;
}

bool ExifReader::WalkDirectory(Block& block, uint32_t dir, int depth) {
  // A directory seen before (a loop) or past the limits has nothing new.
  if (!EnterDirectory(block, dir, depth)) return true;
  if (dir > block.size || block.size - dir < 2) {
    SetError(L"Illegally sized directory");
    return false;
  }
  unsigned count = Read16(block.base + dir);
  uint64_t entriesEnd = uint64_t{dir} + 2 + uint64_t{kEntrySize} * count;
  if (entriesEnd > block.size) {
    SetError(L"Illegally sized directory");
    return false;
  }
  if (!block.TakeEntries(count)) return true;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* entry = block.base + dir + 2 + kEntrySize * i;
    unsigned tag = Read16(entry);
    int format = static_cast<int>(Read16(entry + 2));
    if (format > fqx::kExifMaxFormat) {
      SetError(L"Illegal format code in EXIF dir");
      return false;
    }
    uint32_t components = static_cast<uint32_t>(Read32(entry + 4));
    // 64 bits: a huge count must not wrap around to a small size.
    uint64_t bytes = uint64_t{components} * fqx::kExifFormatSize[format];
    Value value{format, components, entry + 8, static_cast<uint32_t>(bytes)};
    if (bytes > 4) {
      uint32_t offset = static_cast<uint32_t>(Read32(entry + 8));
      if (uint64_t{offset} + bytes > block.size) {
        SetError(L"Illegal pointer offset value in EXIF.");
        return false;
      }
      value.place = block.base + offset;
    }
    const fqx::ExifTagInfo* info = fqx::FindExifTag(tag);
    if (!info) continue;
    if (info->kind == fqx::ExifTagKind::kSubDirectory) {
      uint32_t target = static_cast<uint32_t>(Read32(value.place));
      if (target > block.size) {
        SetError(L"Illegal subdirectory link");
        return false;
      }
      WalkDirectory(block, target, depth + 1);
    } else if (info->kind == fqx::ExifTagKind::kGpsDirectory) {
      WalkGpsDirectory(block, static_cast<uint32_t>(Read32(value.place)));
    } else {
      StoreTag(tag, value);
    }
  }
  // The link to the next directory (the thumbnail's) follows the entries.
  if (entriesEnd + 4 <= block.size) {
    uint32_t link = static_cast<uint32_t>(Read32(block.base + entriesEnd));
    if (link != 0) {
      if (link >= block.size) {
        SetError(L"Illegal subdirectory link");
        return false;
      }
      WalkLinkedDirectory(block, link, depth + 1);
    }
  }
  return true;
}

void ExifReader::WalkLinkedDirectory(Block& block, uint32_t dir, int depth) {
  // The linked directory describes another image, the thumbnail: its
  // resolution and orientation are not the photo's. Its values go into a
  // dictionary of their own and join only where the key is still missing.
  FqxDict linked;
  FqxDict* const main = m_dict;
  const int32_t mainLargest = m_largestDimension;
  m_dict = &linked;
  struct Restore {
    ExifReader& reader;
    FqxDict* dict;
    ~Restore() { reader.m_dict = dict; }
  } restore{*this, main};
  WalkDirectory(block, dir, depth);
  for (const auto& [key, value] : linked)
    if (!main->Has(key)) main->Set(key, value);
  // The thumbnail's pixel size counts only when the photo gave none.
  if (mainLargest != 0) m_largestDimension = mainLargest;
}

void ExifReader::WalkGpsDirectory(Block& block, uint32_t dir) {
  if (!EnterDirectory(block, dir, 0)) return;
  if (dir > block.size || block.size - dir < 2) return;
  unsigned count = Read16(block.base + dir);
  if (uint64_t{dir} + 2 + uint64_t{kEntrySize} * count > block.size) return;
  if (!block.TakeEntries(count)) return;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* entry = block.base + dir + 2 + kEntrySize * i;
    unsigned tag = Read16(entry);
    int format = static_cast<int>(Read16(entry + 2));
    if (format > fqx::kExifMaxFormat) continue;
    uint32_t components = static_cast<uint32_t>(Read32(entry + 4));
    uint64_t bytes = uint64_t{components} * fqx::kExifFormatSize[format];
    Value value{format, components, entry + 8, static_cast<uint32_t>(bytes)};
    if (bytes > 4) {
      uint32_t offset = static_cast<uint32_t>(Read32(entry + 8));
      if (uint64_t{offset} + bytes > block.size) continue;
      value.place = block.base + offset;
    }
    StoreGpsTag(tag, value);
  }
}

namespace {

// The first `size` bytes of the value, zeros behind a shorter one.
std::string FixedBytes(const uint8_t* place, uint32_t bytes, size_t size) {
  std::string out(size, '\0');
  std::memcpy(out.data(), place, std::min<size_t>(bytes, size));
  return out;
}

}  // namespace

void ExifReader::StoreTag(uint16_t tag, const Value& value) {
  const fqx::ExifTagInfo* info = fqx::FindExifTag(tag);
  if (!info || !info->key) return;
  FqxDict& dict = *m_dict;
  switch (info->kind) {
    case fqx::ExifTagKind::kBytes:
      fqx::PutBytes(dict, info->key, value.place, value.bytes);
      break;
    case fqx::ExifTagKind::kFixedBytes: {
      std::string text = FixedBytes(value.place, value.bytes, info->fixedSize);
      fqx::PutBytes(dict, info->key, text.data(), text.size());
      break;
    }
    case fqx::ExifTagKind::kInt32:
      fqx::PutInt32(dict, info->key, Truncate32(ValueAsNumber(value)));
      break;
    case fqx::ExifTagKind::kUInt32:
      fqx::PutUInt32(dict, info->key, static_cast<uint32_t>(Truncate64(ValueAsNumber(value))));
      break;
    case fqx::ExifTagKind::kIso: {
      int32_t iso = Truncate32(ValueAsNumber(value));
      // Some cameras store the film-speed step instead of the ISO number.
      if (iso < 50) iso = static_cast<int32_t>(static_cast<uint32_t>(iso) * 200u);
      fqx::PutInt32(dict, info->key, iso);
      break;
    }
    case fqx::ExifTagKind::kDimension: {
      int32_t pixels = Truncate32(ValueAsNumber(value));
      fqx::PutInt32(dict, info->key, pixels);
      m_largestDimension = std::max(m_largestDimension, pixels);
      break;
    }
    case fqx::ExifTagKind::kRational:
      fqx::PutRational(dict, info->key, ValueAsRational(value));
      break;
    case fqx::ExifTagKind::kSubDirectory:
    case fqx::ExifTagKind::kGpsDirectory:
      break;
  }
}

void ExifReader::StoreGpsTag(uint16_t tag, const Value& value) {
  const fqx::GpsTagInfo* info = fqx::FindGpsTag(tag);
  if (!info) return;
  FqxDict& dict = *m_dict;
  const std::string key = info->key;
  switch (info->kind) {
    case fqx::GpsTagKind::kVersion: {
      std::string v = FixedBytes(value.place, value.bytes, info->fixedSize);
      fqx::PutBytes(dict, key, v.data(), v.size());
      char line[4096];
      std::snprintf(line, sizeof line, "GPSVersionID:%2x %2x %2x %2x", uint8_t(v[0]),
                    uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3]));
      platform::OutputDebugText(line);
      break;
    }
    case fqx::GpsTagKind::kFixedBytes: {
      std::string v = FixedBytes(value.place, value.bytes, info->fixedSize);
      fqx::PutBytes(dict, key, v.data(), v.size());
      break;
    }
    case fqx::GpsTagKind::kBytes:
      fqx::PutBytes(dict, key, value.place, value.bytes);
      break;
    case fqx::GpsTagKind::kRational:
      fqx::PutRational(dict, key, ValueAsRational(value));
      break;
    case fqx::GpsTagKind::kCoordinate:
      fqx::PutInt32(dict, key + ".Component", static_cast<int32_t>(value.components));
      fqx::PutRational(dict, key + ".d", ValueAsRational(value, 0));
      fqx::PutRational(dict, key + ".m", ValueAsRational(value, 1));
      if (value.components == 3) fqx::PutRational(dict, key + ".s", ValueAsRational(value, 2));
      break;
    case fqx::GpsTagKind::kTimeStamp:
      fqx::PutRational(dict, key + ".h", ValueAsRational(value, 0));
      fqx::PutRational(dict, key + ".m", ValueAsRational(value, 1));
      fqx::PutRational(dict, key + ".s", ValueAsRational(value, 2));
      break;
  }
}

double ExifReader::ValueAsNumber(const Value& value) const {
  // Without a component there is nothing to read (and the place may hold
  // fewer bytes than the format's size).
  if (value.components == 0) return 0.0;
  const uint8_t* p = value.place;
  switch (value.format) {
    case 1: return p[0];
    case 3: return Read16(p);
    case 4: return static_cast<uint32_t>(Read32(p));
    case 5:
    case 10: {
      int32_t numerator = Read32(p);
      int32_t denominator = Read32(p + 4);
      return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
    }
    case 6: return static_cast<int8_t>(p[0]);
    case 8: return static_cast<int16_t>(Read16(p));
    case 9: return Read32(p);
    case 11: {
      uint32_t bits = static_cast<uint32_t>(Read32(p));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case 12: {
      uint64_t first = static_cast<uint32_t>(Read32(p));
      uint64_t second = static_cast<uint32_t>(Read32(p + 4));
      uint64_t bits = m_motorola ? (first << 32) | second : (second << 32) | first;
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    default: return 0.0;
  }
}

ExifRational ExifReader::ValueAsRational(const Value& value, uint32_t component) const {
  ExifRational r;
  if (value.format == fqx::kExifFormatSRational)
    r.flag = 1;
  else if (value.format != fqx::kExifFormatURational)
    return r;
  // A missing component stays 0/0.
  if (component < value.components) {
    const uint8_t* p = value.place + size_t{8} * component;
    r.numerator = static_cast<uint32_t>(Read32(p));
    r.denominator = static_cast<uint32_t>(Read32(p + 4));
  }
  return r;
}
