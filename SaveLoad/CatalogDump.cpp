/*
 * Turns an uncompressed document into an indented listing. Run checks the file header, then Walk
 * steps through the chunks in file order, keeping a stack of open parents so that each line is
 * indented by how many chunks enclose it. Fields picks a decoder by tag text, and by parent for
 * "thmb". It returns the text for the chunk's own line and queues further lines in m_extra, which
 * Walk prints one level deeper. Each size, slot and count read from the bytes is checked against
 * the chunk's own data, and a mark is shown instead when it does not fit. DumpCatalogFile lists a
 * file only after the catalog reader has accepted it.
 */
#include "SaveLoad/CatalogDump.h"

#include <cstdio>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/CatalogText.h"
#include "SaveLoad/ExifKeyTable.h"
#include "SaveLoad/LeadingChunks.h"
#include "SaveLoad/ReadCatalog.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "platform/codepage.h"
#include "util/NoMemoryText.h"

using fqx::GetDouble;
using fqx::GetFloat;
using fqx::GetU16;
using fqx::GetU32;
using fqx::GetU64;
using fqx::GetU64HighFirst;

namespace hdx {
namespace {

namespace L = layout;

// The largest document the tool expands in memory.
constexpr uint64_t kDumpLimit = uint64_t{4} << 30;

// Formats v as lowercase hex with a 0x prefix, so 255 gives "0xff"; 24 bytes hold the longest
// form, 18 characters plus the terminator.
std::string Hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

// Converts to UTF-8 and wraps the result in double quotes. Quote and backslash get a backslash,
// newline becomes \n, and other bytes below 0x20 become \xNN, so a tab shows as \x09. Bytes of
// 0x80 and up pass through, which keeps multibyte UTF-8 sequences whole.
std::string Quote(const std::wstring& text) {
  std::string out = "\"";
  for (char c : platform::WideToUtf8Lossy(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Space-separated two-digit hex bytes, so {0x01, 0xAB} gives "01 ab"; buf fits a space, two digits
// and the terminator.
std::string Bytes(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%s%02x", i ? " " : "", p[i]);
    out += buf;
  }
  return out;
}

// Points into bytes it does not own (DumpCatalogBytes keeps the view alive for the whole Run) and
// builds the listing in m_out.
class Dumper {
 public:
  explicit Dumper(std::string_view bytes)
      : m_p(reinterpret_cast<const uint8_t*>(bytes.data())), m_size(bytes.size()) {}

  std::string Run() {
    // Bytes 12 and 6 to 7 are read below, so the whole header must be present first.
    if (m_size < L::kFileHeaderSize) return "file too short for a header\n";
    m_encoding = m_p[12];
    // The minor version from the two ASCII digits at 6 to 7, so "0104" gives 4. They are not
    // checked to be digits here; the value only selects the catalog record size.
    m_minor = (m_p[6] - '0') * 10 + (m_p[7] - '0');
    m_out = "header \"" + std::string(reinterpret_cast<const char*>(m_p), 4) + "\" version " +
            std::string(reinterpret_cast<const char*>(m_p + 4), 4) + " \"" +
            std::string(reinterpret_cast<const char*>(m_p + 8), 4) + "\" encoding " + std::to_string(m_encoding) +
            (m_encoding == L::kEncodingUtf16 ? " (UTF-16LE)" : m_encoding == L::kEncodingAnsi ? " (ANSI)" : "") + "\n";
    Walk();
    return m_out;
  }

 private:
  // An enclosing chunk still being walked: where it ends in the file, and its tag, which Fields
  // receives as the parent.
  struct Open {
    uint64_t end;
    std::string tag;
  };

  // Two spaces of indent per enclosing chunk.
  void Line(size_t depth, const std::string& text) { m_out += std::string(2 * depth, ' ') + text + "\n"; }

  std::wstring Text(const uint8_t* p, size_t n, uint8_t encoding) const {
    return encoding == L::kEncodingUtf16 ? DecodeUtf16Le(p, n) : DecodeAnsi(p, n);
  }
  // A slot {offset, length} at `slot` of an area, or a mark when it does not fit.
  std::string Slot(const uint8_t* slot, const uint8_t* area, uint64_t areaSize, uint8_t encoding) const {
    // The sum is taken in 64 bits, so offset 0xFFFFFFF0 with length 0x20 is caught as outside the
    // area instead of wrapping to 0x10. A zero length is the empty text whatever the offset holds.
    const uint32_t offset = fqx::GetU32(slot), length = fqx::GetU32(slot + 4);
    if (length == 0) return "\"\"";
    if (uint64_t{offset} + length > areaSize) return "(slot outside the chunk)";
    return Quote(Text(area + offset, length, encoding));
  }

  // Children are entered by advancing pos only past each chunk's own data. A chunk whose end pos
  // has reached is popped, so depth is the number of chunks still enclosing pos.
  void Walk() {
    std::vector<Open> open;
    uint64_t pos = L::kFileHeaderSize;
    while (pos < m_size) {
      while (!open.empty() && pos >= open.back().end) open.pop_back();
      const size_t depth = open.size();
      // Fewer bytes than a chunk header are left, so nothing more can be decoded.
      if (m_size - pos < L::kChunkHeaderSize) {
        Line(depth, "@" + std::to_string(pos) + " " + std::to_string(m_size - pos) + " stray bytes");
        return;
      }
      const L::ChunkHeader h = L::DecodeChunkHeader(m_p + pos);
      const std::string tag = L::TagText(h.tag);
      const uint32_t total = h.total, ownEnd = h.ownEnd;
      // A chunk must end within its parent, or within the file at top level.
      const uint64_t limit = open.empty() ? m_size : open.back().end;
      std::string head = tag + " @" + std::to_string(pos) + " total " + std::to_string(total);
      // The own-data size is shown only when children follow the own data, that is, when the own
      // end differs from the total.
      if (ownEnd != total) head += " own " + std::to_string(ownEnd - L::kChunkHeaderSize);
      // The walk stops at the first unsound chunk, because every later position is derived from
      // these sizes.
      if (!L::ChunkSizesSound(h) || pos + total > limit) {
        Line(depth, head + ": bad sizes (header " + std::to_string(h.headerSize) + ", own end " +
                        std::to_string(ownEnd) + ")");
        return;
      }
      const std::string parent = open.empty() ? "" : open.back().tag;
      Line(depth, head + Fields(tag, parent, m_p + pos + L::kChunkHeaderSize, ownEnd - L::kChunkHeaderSize));
      // The lines Fields queued for this chunk go one level deeper; clearing them keeps them from
      // following the next chunk.
      for (const std::string& extra : m_extra) Line(depth + 1, extra);
      m_extra.clear();
      open.push_back({pos + total, tag});
      // Stepping past the own data, not the total, visits the children next. A "cata" at 16 with
      // total 200 and own end 120 pushes end 216 and moves to 136, so the chunks from 136 up to
      // 216 are listed one level deeper.
      pos += ownEnd;
    }
  }

  // ": " and the decoded own data of one chunk.
  std::string Fields(const std::string& tag, const std::string& parent, const uint8_t* o, uint64_t n) {
    // n is the own-data size; need(k) tells whether k bytes are present.
    auto need = [&](uint64_t size) { return n >= size; };
    const char* kShort = ": (own data too short)";
    // The digest is UTF-16, two bytes per character, so 64 bytes show as 32 characters.
    if (tag == "pass") return ": password digest (" + std::to_string(n / 2) + " characters)";
    // A top-level "thmb" is the store itself; inside an item it holds offsets, decoded further
    // down.
    if (tag == "thmb" && parent.empty()) return ": thumbnail store, " + std::to_string(n) + " bytes";
    if (tag == "cate") {
      if (!need(8)) return kShort;
      return ": id " + std::to_string(fqx::GetU32(o)) + ", parent " + std::to_string(fqx::GetU32(o + 4)) + ", name " +
             Quote(Text(o + 8, n - 8, m_encoding));
    }
    if (tag == "cata") return Catalog(o, n);
    if (tag == "prop") return need(4) ? ": " + Hex(fqx::GetU32(o)) : kShort;
    if (tag.starts_with("mkp")) return Preset(tag, o, n);
    if (tag == "dpfi" || tag == "dpri") return ": " + Bytes(o, n);
    if (tag == "flag") return need(8) ? ": " + std::to_string(fqx::GetU32(o)) : kShort;
    if (tag == "file" || tag == "dir") return Item(o, n);
    if (tag == "hash") {
      static const char* const kNames[] = {"MD5", "CRC32", "SHA-1", "SHA2-256", "SHA2-512"};
      // The text length comes from the chunk, so it must fit within what follows the 8-byte head.
      if (!need(8) || 8 + uint64_t{fqx::GetU32(o + 4)} > n) return kShort;
      const uint32_t type = fqx::GetU32(o);
      // Types 0 to 4 are named in HashType order; any other type shows its number.
      const std::string name = type < 5 ? kNames[type] : "type " + std::to_string(type);
      return ": " + name + " " + std::string(reinterpret_cast<const char*>(o + 8), fqx::GetU32(o + 4));
    }
    if (tag == "md5") return need(32) ? ": " + std::string(reinterpret_cast<const char*>(o), 32) : kShort;
    // Slot offsets are relative to byte 8, where the text area starts.
    if (tag == "comm" || tag == "vico") return need(8) ? ": " + Slot(o, o + 8, n - 8, m_encoding) : kShort;
    if (tag == "thmb") {
      // The count is compared with the words left after it by division, so a huge count cannot
      // overflow a product.
      if (!need(4) || (n - 4) / 4 < fqx::GetU32(o)) return kShort;
      std::string out = ": offsets";
      for (uint32_t i = 0; i < fqx::GetU32(o); ++i) out += " " + std::to_string(fqx::GetU32(o + 4 + 4 * size_t{i}));
      return out;
    }
    if (tag == "vic2") {
      if (!need(32)) return kShort;
      // "vic2" texts are decoded as UTF-16 whatever the file's encoding byte says.
      return ": container " + Slot(o, o + 32, n - 32, L::kEncodingUtf16) + ", video " +
             Slot(o + 8, o + 32, n - 32, L::kEncodingUtf16) + ", audio " + Slot(o + 16, o + 32, n - 32, L::kEncodingUtf16) +
             ", extra " + Slot(o + 24, o + 32, n - 32, L::kEncodingUtf16);
    }
    if (tag == "mp3t") {
      if (!need(64)) return kShort;
      const uint8_t* a = o + 64;
      // The slots and numbers follow the offsets in the layout's mp3 namespace; the string area
      // starts at byte 64.
      return ": title " + Slot(o, a, n - 64, m_encoding) + ", artist " + Slot(o + 8, a, n - 64, m_encoding) +
             ", album " + Slot(o + 16, a, n - 64, m_encoding) + ", comment " + Slot(o + 44, a, n - 64, m_encoding) +
             ", genre " + Slot(o + 52, a, n - 64, m_encoding) + ", channels " + std::to_string(fqx::GetU32(o + 24)) +
             ", bit rate " + std::to_string(fqx::GetU32(o + 28)) + ", sample rate " +
             std::to_string(fqx::GetU32(o + 32)) + ", length " + std::to_string(fqx::GetU32(o + 36)) + ", year " +
             std::to_string(fqx::GetU32(o + 40)) + ", track " + std::to_string(fqx::GetU32(o + 60));
    }
    if (tag == "oidx") return need(4) ? ": " + std::to_string(static_cast<int32_t>(fqx::GetU32(o))) : kShort;
    if (tag == "exif") return Exif(o, n);
    return ": (not read)";
  }

  std::string Catalog(const uint8_t* o, uint64_t n) {
    // Files of minor version 1 have the 88-byte record without disk type and tag; minor 2 and up
    // have the 100-byte record.
    const uint32_t record = m_minor >= 2 ? L::kCatalogRecordSize : L::kCatalogRecordSizeV1;
    if (n < record) return ": (own data too short)";
    const uint8_t* a = o + record;
    const uint64_t an = n - record;
    char time[64];
    // SYSTEMTIME fields in order are year, month, day of week, day, hour, minute, second and
    // milliseconds; the day of week at offset 4 is printed last.
    std::snprintf(time, sizeof time, "%04u/%02u/%02u %02u:%02u:%02u.%03u (day %u)", fqx::GetU16(o), fqx::GetU16(o + 2),
                  fqx::GetU16(o + 6), fqx::GetU16(o + 8), fqx::GetU16(o + 10), fqx::GetU16(o + 12), fqx::GetU16(o + 14),
                  fqx::GetU16(o + 4));
    std::string out = ": id " + std::to_string(fqx::GetU32(o + 40)) + ", category " +
                      std::to_string(fqx::GetU32(o + 44)) + ", next item id " + std::to_string(fqx::GetU32(o + 48)) +
                      ", name " + Slot(o + 56, a, an, m_encoding);
    // Only the name goes on the chunk's own line; the other texts and the disk figures go on extra
    // lines below it.
    m_extra.push_back("root " + Slot(o + 64, a, an, m_encoding) + ", label " + Slot(o + 72, a, an, m_encoding) +
                      ", comment " + Slot(o + 80, a, an, m_encoding) +
                      (record == L::kCatalogRecordSize ? ", tag " + Slot(o + 92, a, an, m_encoding) + ", disk type " +
                                                             std::to_string(fqx::GetU32(o + 88))
                                                       : std::string()));
    // Disk sizes are stored high half first, unlike the FILETIMEs of items.
    m_extra.push_back("time " + std::string(time) + ", serial " + Hex(fqx::GetU32(o + 52)) + ", avail " +
                      std::to_string(fqx::GetU64HighFirst(o + 16)) + ", total " +
                      std::to_string(fqx::GetU64HighFirst(o + 24)) + ", free " +
                      std::to_string(fqx::GetU64HighFirst(o + 32)));
    return out;
  }

  // Only "mkp4" and "mkp5" get thumbnail numbers and strings; the older forms show just bits and
  // filter type.
  std::string Preset(const std::string& tag, const uint8_t* o, uint64_t n) {
    if (n < 20) return ": (own data too short)";
    std::string out = ": bits " + Hex(fqx::GetU32(o)) + ", filter type " + std::to_string(fqx::GetU32(o + 4));
    if (tag == "mkp4" || tag == "mkp5") {
      // "mkp5" stores a minimum size at 16 and 18, which moves its slot count from 16 to 20.
      const uint32_t countAt = tag == "mkp5" ? 20 : 16;
      if (n < countAt + 4) return out + " (own data too short)";
      const uint64_t count = fqx::GetU32(o + countAt);
      out += ", thumbs " + std::to_string(fqx::GetU16(o + 8)) + "x" + std::to_string(fqx::GetU16(o + 10)) + " count " +
             std::to_string(fqx::GetU16(o + 12)) + " interval " + std::to_string(fqx::GetU16(o + 14));
      if (tag == "mkp5")
        out += " min " + std::to_string(fqx::GetU16(o + 16)) + "x" + std::to_string(fqx::GetU16(o + 18));
      // Division keeps a large count from overflowing. With n 40 and countAt 20, (40 - 24) / 8 = 2
      // slots fit, so a count of 3 is marked.
      if ((n - countAt - 4) / 8 < count) return out + ", " + std::to_string(count) + " slots (outside the chunk)";
      const uint64_t areaAt = countAt + 4 + 8 * count;
      std::string strings;
      for (uint64_t i = 0; i < count && i < 6; ++i)
        strings += (i ? ", " : "") + Slot(o + countAt + 4 + 8 * i, o + areaAt, n - areaAt, m_encoding);
      m_extra.push_back("strings [" + strings + "]");
    }
    return out;
  }

  std::string Item(const uint8_t* o, uint64_t n) {
    if (n < L::kItemRecordSizeV1) return ": (own data too short)";
    // A name offset of 4 marks the current record, whose property word at 56 sits ahead of the
    // name. Both forms measure the name from byte 56.
    const bool v2 = fqx::GetU32(o + 8) == L::kItemNameOffsetV2;
    std::string out = ": id " + std::to_string(fqx::GetU32(o)) + ", kind " + std::to_string(fqx::GetU32(o + 4)) +
                      ", name " + Slot(o + 8, o + 56, n - 56, m_encoding) + ", parent " +
                      std::to_string(fqx::GetU32(o + 40));
    m_extra.push_back("size " + std::to_string(fqx::GetU64HighFirst(o + 44)) + ", attributes " +
                      Hex(fqx::GetU32(o + 52)) +
                      (v2 && n >= 60 ? ", properties " + Hex(fqx::GetU32(o + 56)) : std::string(", version 1 record")) +
                      ", created " + Hex(fqx::GetU64(o + 16)) + ", updated " + Hex(fqx::GetU64(o + 24)) +
                      ", accessed " + Hex(fqx::GetU64(o + 32)));
    return out;
  }

  // Each 16-byte entry is a u32 key index, a u16 type, a u16 length and 8 value bytes; each entry
  // becomes one extra line.
  std::string Exif(const uint8_t* o, uint64_t n) {
    if (n < 8) return ": (own data too short)";
    const uint32_t count = fqx::GetU32(o + 4);
    // The count is checked by division, so a large count cannot overflow 16 times itself.
    if ((n - 8) / 16 < count) return ": " + std::to_string(count) + " entries (outside the chunk)";
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = o + 8 + 16 * size_t{i};
      const uint32_t index = fqx::GetU32(e);
      const uint16_t type = fqx::GetU16(e + 4), length = fqx::GetU16(e + 6);
      const uint8_t* v = e + 8;
      std::string line = index < static_cast<uint32_t>(kExifKeyCount) ? ExifKeyTable[index].key
                                                                       : "index " + std::to_string(index);
      line += " type " + std::to_string(type) + ": ";
      switch (type) {
        case EXIF_TYPE_TEXT:
          // Texts of up to 8 bytes sit in the value itself. Longer ones sit at the u32 offset it
          // holds, measured from the start of the own data and checked against n. Each byte
          // becomes one character.
          if (length <= 8) {
            line += Quote(std::wstring(v, v + length));
          } else if (fqx::GetU32(v) <= n && length <= n - fqx::GetU32(v)) {
            line += Quote(std::wstring(o + fqx::GetU32(v), o + fqx::GetU32(v) + length));
          } else {
            line += "(text outside the chunk)";
          }
          break;
        case EXIF_TYPE_INT8: line += std::to_string(static_cast<int8_t>(v[0])); break;
        case EXIF_TYPE_UINT8: line += std::to_string(v[0]); break;
        case EXIF_TYPE_INT16: line += std::to_string(static_cast<int16_t>(fqx::GetU16(v))); break;
        case EXIF_TYPE_UINT16: line += std::to_string(fqx::GetU16(v)); break;
        case EXIF_TYPE_INT32: line += std::to_string(static_cast<int32_t>(fqx::GetU32(v))); break;
        case EXIF_TYPE_UINT32: line += std::to_string(fqx::GetU32(v)); break;
        case EXIF_TYPE_FLOAT: line += std::to_string(fqx::GetFloat(v)); break;
        case EXIF_TYPE_INT64: line += std::to_string(static_cast<int64_t>(fqx::GetU64(v))); break;
        case EXIF_TYPE_UINT64: line += std::to_string(fqx::GetU64(v)); break;
        case EXIF_TYPE_DOUBLE: line += std::to_string(fqx::GetDouble(v)); break;
        case EXIF_TYPE_URATIONAL:
          line += std::to_string(fqx::GetU32(v)) + "/" + std::to_string(fqx::GetU32(v + 4));
          break;
        case EXIF_TYPE_SRATIONAL:
          line += std::to_string(static_cast<int32_t>(fqx::GetU32(v))) + "/" +
                  std::to_string(static_cast<int32_t>(fqx::GetU32(v + 4)));
          break;
        // Unknown types show their 8 raw value bytes.
        default: line += Bytes(v, 8); break;
      }
      m_extra.push_back(line);
    }
    return ": " + std::to_string(count) + " entries";
  }

  const uint8_t* m_p;
  uint64_t m_size;
  uint8_t m_encoding = 0;
  int m_minor = 0;
  std::string m_out;
  std::vector<std::string> m_extra;  // lines under the chunk's own line
};

}  // namespace

// The view must outlive the call, because Dumper keeps only a pointer into it.
std::string DumpCatalogBytes(std::string_view uncompressed) { return Dumper(uncompressed).Run(); }

// Expands the file up to kDumpLimit, has the catalog reader build a model from it, and lists the
// bytes only when the reader accepts them; the model is then discarded.
int DumpCatalogFile(std::string_view file, std::string* out, std::string* error) {
  std::string body;
  std::wstring why;
  if (!ExpandCatalogFile(file, kDumpLimit, &body, &why)) {
    *error = platform::WideToUtf8Lossy(why);
    return 1;
  }
  HDXDoc doc;
  fqx::FqxMemoryInputStream in(body);
  CatalogReader reader(doc, &in);
  const CatalogFileStatus status = reader.Read();
  if (!status.ok()) {
    // Memory is never blamed on the file.
    *error = platform::WideToUtf8Lossy(status.code == CatalogFileCode::NoMemory ? kNoMemoryText : status.line);
    return 1;
  }
  *out = DumpCatalogBytes(body);
  return 0;
}

}  // namespace hdx
