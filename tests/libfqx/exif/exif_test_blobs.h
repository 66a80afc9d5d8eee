// Builds small JPEG files with EXIF blocks for the reader's tests: directory
// entries in either byte order, values longer than 4 bytes laid out behind
// their directory, links patched in once their targets are placed.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace exiftest {

// Format codes as written into an entry's format field; FormatSize gives the byte width of one
// component of each code.
enum Format : uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kSByte = 6,
  kUndefined = 7,
  kSShort = 8,
  kSLong = 9,
  kSRational = 10,
  kFloat = 11,
  kDouble = 12,
};

inline unsigned FormatSize(uint16_t format) {
  // Indexed by format code. Code 0 yields width 0, and codes 13 and above fall through to width 1,
  // so a bad format still encodes one byte per number. A rational is 8, its two 4-byte halves.
  static const unsigned kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return format < 13 ? kSizes[format] : 1;
}

// One directory entry. `numbers` are written in the byte order, each in the
// format's width (a rational is two 4-byte numbers); `raw` is written as it
// is. `offset` forces the value field of a value longer than 4 bytes.
struct Entry {
  // Written into the entry exactly as given.
  uint16_t tag = 0;
  uint16_t format = 0;
  // Never derived from `numbers` or `raw`, so a test can declare a count that disagrees with the
  // bytes actually stored, as the wrapping-count rejections do.
  uint32_t count = 0;
  // Each number is cut to its format's width by TiffBuilder::Number, so bits above that width are
  // dropped.
  std::vector<uint64_t> numbers;
  // When non-empty this wins over `numbers` in Encode.
  std::string raw;
  // When set, the value field holds this offset even though the encoded bytes are still appended
  // behind the directory; the stored bytes and the pointer can then disagree.
  std::optional<uint32_t> offset;
};

inline Entry Raw(uint16_t tag, uint16_t format, std::string bytes) {
  // The count is the number of whole components in `bytes`, so Raw(kByte, 4 bytes) gets 4 and a
  // 6-byte ASCII text gets 6. Format 0 has width 0, so it divides by 1 instead.
  uint32_t count = static_cast<uint32_t>(bytes.size() / (FormatSize(format) ? FormatSize(format) : 1));
  return Entry{tag, format, count, {}, std::move(bytes), {}};
}
inline Entry Ascii(uint16_t tag, std::string text) { return Raw(tag, kAscii, std::move(text)); }
inline Entry Undefined(uint16_t tag, std::string bytes) { return Raw(tag, kUndefined, std::move(bytes)); }
// Always a single component. A signed value must be passed as its unsigned bit pattern, for
// example 0xFB for an SByte of -5.
inline Entry Number(uint16_t tag, uint16_t format, uint64_t v) { return Entry{tag, format, 1, {v}, {}, {}}; }
inline Entry Short(uint16_t tag, uint16_t v) { return Number(tag, kShort, v); }
inline Entry Long(uint16_t tag, uint32_t v) { return Number(tag, kLong, v); }
inline Entry Rationals(uint16_t tag, uint16_t format,
                       std::initializer_list<std::pair<int64_t, int64_t>> parts) {
  // The count is the number of pairs. `numbers` gets two entries per pair, which Encode writes as
  // 4-byte halves.
  Entry e{tag, format, static_cast<uint32_t>(parts.size()), {}, {}, {}};
  for (const auto& [num, den] : parts) {
    // A negative part keeps its low 32 bits, so -1 is stored as 0xFFFFFFFF and reads back as -1
    // only when treated as signed.
    e.numbers.push_back(static_cast<uint32_t>(num));
    e.numbers.push_back(static_cast<uint32_t>(den));
  }
  return e;
}
inline Entry Rational(uint16_t tag, uint32_t num, uint32_t den) {
  return Rationals(tag, kRational, {{num, den}});
}
inline Entry SRational(uint16_t tag, int32_t num, int32_t den) {
  return Rationals(tag, kSRational, {{num, den}});
}
inline Entry Float(uint16_t tag, float v) {
  uint32_t bits;
  // Copies the IEEE bit pattern so it can travel as an integer. Encode writes it as 4 bytes
  // because FormatSize(kFloat) is 4.
  std::memcpy(&bits, &v, sizeof bits);
  return Number(tag, kFloat, bits);
}
inline Entry Double(uint16_t tag, double v) {
  uint64_t bits;
  // The 8-byte pattern is longer than 4 bytes, so AddDirectory places it behind the directory
  // rather than inline.
  std::memcpy(&bits, &v, sizeof bits);
  return Number(tag, kDouble, bits);
}
// A directory link, patched later with TiffBuilder::SetValue.
inline Entry Link(uint16_t tag, uint32_t target = 0) { return Long(tag, target); }

// A TIFF block as it follows "Exif\0\0".
class TiffBuilder {
 public:
  // Writes the 8-byte header: the byte-order mark, 42, and the first-directory offset. The default
  // of 8 matches where the first AddDirectory lands. Any other value leaves the directory at 8
  // while the header points elsewhere.
  explicit TiffBuilder(bool motorola, uint32_t firstDirectory = 8) : m_motorola(motorola) {
    m_bytes = motorola ? "MM" : "II";
    Append(42, 2);
    Append(firstDirectory, 4);
  }

  bool motorola() const { return m_motorola; }
  const std::string& bytes() const { return m_bytes; }
  // The mutable view lets tests damage or extend the block after building it.
  std::string& bytes() { return m_bytes; }
  uint32_t size() const { return static_cast<uint32_t>(m_bytes.size()); }

  // Appends a directory with its long values right behind it; its offset.
  uint32_t AddDirectory(const std::vector<Entry>& entries, uint32_t next = 0) {
    // A directory starts wherever the block currently ends. Earlier offsets stay valid because
    // later directories are only appended.
    uint32_t dir = size();
    // Long values start after the 2-byte count, the 12-byte entries and the 4-byte next link. For
    // example, two entries at offset 8 give 8 + 2 + 24 + 4 = 38.
    uint32_t data = dir + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    std::string values;
    Append(entries.size(), 2);
    for (const Entry& e : entries) {
      // The value is encoded first so its length decides between inline and out-of-line placement.
      std::string value = Encode(e);
      Append(e.tag, 2);
      Append(e.format, 2);
      Append(e.count, 4);
      // A forced offset is written verbatim. The bytes still go into the value area, which keeps
      // later computed offsets consistent.
      if (e.offset) {
        Append(*e.offset, 4);
        values += value;
      } else if (value.size() > 4) {
        // Each long value gets the next free spot in the value area, counting what earlier entries
        // of this directory already queued.
        Append(data + static_cast<uint32_t>(values.size()), 4);
        values += value;
      } else {
        // Short values are left-aligned and zero-padded to 4 bytes. Short 6 becomes 06 00 00 00 in
        // Intel order and 00 06 00 00 in Motorola order.
        value.resize(4, '\0');
        m_bytes += value;
      }
    }
    // The next link must come right before the queued values, otherwise the offsets computed from
    // `data` would be off.
    Append(next, 4);
    m_bytes += values;
    return dir;
  }

  // Rewrites the 4-byte value field of entry `index` of the directory at `dir`.
  void SetValue(uint32_t dir, size_t index, uint32_t v) { Put(dir + 2 + 12 * index + 8, v, 4); }
  // Re-reads the stored count, so the link goes after however many entries the bytes claim. A
  // count altered with Put moves where this writes.
  void SetNext(uint32_t dir, uint32_t next) { Put(dir + 2 + 12 * EntryCount(dir), next, 4); }
  void Put(size_t at, uint64_t v, int width) {
    std::string enc = Number(v, width);
    // Put only overwrites existing bytes and throws rather than growing the block. The sum is in
    // size_t, so a large `at` does not wrap.
    if (at + enc.size() > m_bytes.size()) throw std::out_of_range("TiffBuilder::Put");
    m_bytes.replace(at, enc.size(), enc);
  }
  // Same encoding as Put, added at the end instead.
  void Append(uint64_t v, int width) { m_bytes += Number(v, width); }

 private:
  size_t EntryCount(uint32_t dir) const {
    auto b = [&](size_t i) { return static_cast<uint8_t>(m_bytes[dir + i]); };
    // Reads the 2-byte count at `dir` in the builder's own byte order.
    return m_motorola ? (b(0) << 8) | b(1) : b(0) | (b(1) << 8);
  }

  std::string Number(uint64_t v, int width) const {
    std::string out(width, '\0');
    for (int i = 0; i < width; ++i) {
      // Byte i carries bits 8i to 8i+7, so bits beyond `width` bytes are dropped.
      char c = static_cast<char>(v >> (8 * i));
      // Intel puts byte i at position i and Motorola mirrors it. 0x1234 with width 2 becomes 34 12
      // and 12 34 respectively.
      out[m_motorola ? width - 1 - i : i] = c;
    }
    return out;
  }

  std::string Encode(const Entry& e) const {
    // Raw bytes skip any byte-order handling, so text and byte tables look the same in both
    // orders.
    if (!e.raw.empty()) return e.raw;
    // Rationals store two numbers per component, so each number is 4 bytes and not the 8 given by
    // FormatSize. An entry with neither raw bytes nor numbers encodes as empty, which AddDirectory
    // pads to four zeros.
    int width = e.format == kRational || e.format == kSRational ? 4 : static_cast<int>(FormatSize(e.format));
    std::string out;
    for (uint64_t n : e.numbers) out += Number(n, width);
    return out;
  }

  bool m_motorola;
  std::string m_bytes;
};

inline std::string Soi() { return std::string("\xFF\xD8", 2); }

// Builds a JPEG marker segment.
inline std::string Segment(uint8_t marker, const std::string& payload) {
  // The big-endian length counts itself plus the payload. A 7-byte payload gives length 9, written
  // as FF E0 00 09 for APP0.
  size_t length = payload.size() + 2;
  // The length field holds at most 0xFFFF, so a larger payload throws instead of writing a
  // truncated length.
  if (length > 0xFFFF) throw std::length_error("Segment");
  std::string out{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                  static_cast<char>(length & 0xFF)};
  return out + payload;
}

// Fixed payload: one component with id 1 and table 0x00, a spectral range of 0 to 63, and an
// approximation byte of 0.
inline std::string Sos() { return Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)); }

// A start of frame: precision, height, width, components, 3 bytes each.
inline std::string Sof(uint8_t marker, uint16_t height, uint16_t width, uint8_t components) {
  std::string p{8, static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                static_cast<char>(width >> 8), static_cast<char>(width & 0xFF),
                static_cast<char>(components)};
  // Each component gets id i+1, sampling factor 0x11, and quantization table 0.
  for (uint8_t i = 0; i < components; ++i) p += std::string{static_cast<char>(i + 1), 0x11, 0};
  return Segment(marker, p);
}

inline std::string App1Exif(const std::string& tiff) {
  // The TIFF block follows the six-byte "Exif\0\0" header, so TIFF offsets count from the byte
  // after it.
  return Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

// SOI, the sections, then a start of scan and some image bytes.
inline std::string Jpeg(std::initializer_list<std::string> sections) {
  std::string out = Soi();
  for (const std::string& s : sections) out += s;
  // The two bytes before FF D9 stand in for scan data, and FF D9 is the end-of-image marker.
  return out + Sos() + std::string("\x12\x34\xFF\xD9", 4);
}

// A picture with every kept tag: IFD0 with the camera, an Exif directory
// with its Interop directory, a GPS directory and the thumbnail directory.
inline std::string FullTiff(bool motorola) {
  TiffBuilder t(motorola);
  // Entries 8 and 9 are links written as 0 here and patched once the Exif and GPS directories have
  // offsets.
  uint32_t ifd0 = t.AddDirectory({
      Ascii(0x010F, std::string("Canon\0", 6)),
      Ascii(0x0110, std::string("EOS 5\0", 6)),
      Short(0x0112, 6),
      Rational(0x011A, 72, 1),
      Rational(0x011B, 300, 1),
      Short(0x0128, 2),
      Ascii(0x0131, std::string("fw 1.0\0", 7)),
      Ascii(0x8298, std::string("(c) me\0", 7)),
      Link(0x8769),
      Link(0x8825),
  });
  // Entry 19, the 0xA005 link, is patched to point at the Interop directory built next.
  uint32_t exif = t.AddDirectory({
      Rational(0x829A, 1, 250),
      Rational(0x829D, 28, 10),
      Short(0x8822, 2),
      Short(0x8827, 100),
      Undefined(0x9000, "0230"),
      Ascii(0x9003, std::string("2024:01:02 03:04:05\0", 20)),
      Rational(0x9102, 5, 1),
      SRational(0x9201, 8, 1),
      Rational(0x9202, 4, 1),
      SRational(0x9203, -1, 2),
      SRational(0x9204, 0, 3),
      Rational(0x9205, 3, 1),
      Rational(0x9206, 5, 2),
      Short(0x9208, 1),
      Short(0x9209, 16),
      Rational(0x920A, 50, 1),
      Undefined(0x9286, std::string("ASCII\0\0\0hi", 10)),
      Long(0xA002, 3000),
      Short(0xA003, 2000),
      Link(0xA005),
      Rational(0xA20E, 2000, 1),
      Rational(0xA20F, 2000, 1),
      Short(0xA210, 2),
  });
  uint32_t interop = t.AddDirectory({Ascii(0x0001, std::string("R98\0", 4)), Short(0x9207, 5)});
  uint32_t gps = t.AddDirectory({
      Raw(0x0000, kByte, std::string("\x02\x02\x00\x00", 4)),
      Ascii(0x0001, std::string("N\0", 2)),
      Rationals(0x0002, kRational, {{35, 1}, {40, 1}, {1234, 100}}),
      Ascii(0x0003, std::string("E\0", 2)),
      Rationals(0x0004, kRational, {{139, 1}, {45, 1}, {3000, 100}}),
      Raw(0x0005, kByte, std::string("\x00", 1)),
      Rational(0x0006, 40, 1),
      Rationals(0x0007, kRational, {{12, 1}, {34, 1}, {56, 1}}),
      Ascii(0x0010, std::string("T\0", 2)),
      Rational(0x0011, 90, 1),
      Ascii(0x0012, std::string("WGS-84\0", 7)),
  });
  // Reached only through IFD0's next link, set below.
  uint32_t ifd1 = t.AddDirectory({Short(0x0103, 6), Long(0x0201, 1234), Long(0x0202, 567)});
  // Links are patched after every directory is placed because a directory's offset is unknown
  // until AddDirectory returns. The indices must match each entry's position in the lists above.
  t.SetValue(ifd0, 8, exif);
  t.SetValue(ifd0, 9, gps);
  t.SetValue(exif, 19, interop);
  t.SetNext(ifd0, ifd1);
  return t.bytes();
}

inline std::string FullJpeg(bool motorola) {
  // An APP0 segment comes before APP1 and a 65-byte DQT-marked segment after it. The SOF0 frame
  // carries the 2000x3000, 3-component size that the Height, Width and IsColor expectations rely
  // on.
  return Jpeg({Segment(0xE0, std::string("JFIF\0\x01\x01", 7)), App1Exif(FullTiff(motorola)),
               Segment(0xDB, std::string(65, '\x01')), Sof(0xC0, 2000, 3000, 3)});
}

}  // namespace exiftest
