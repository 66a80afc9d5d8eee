/*
 * Writes and reads the catalog sheet's undo record. Serialisation appends each catalog's fields
 * with little-endian helpers and archive strings, then appends its items' presence bits through
 * the property serialiser. Restoring parses every record through a bounds-checked Reader into
 * Record values first and writes them into the catalogs only after the whole record has parsed.
 * The memo functions keep the root path and disk type beside the record, paired with the catalogs
 * by index.
 */
#include "Catalog/CatalogsheetRollback.h"

#include "Catalog/CatalogTraversers.h"
#include "Catalog/HDXDoc.h"
#include "libfqx/io/fqx_little_endian.h"
#include "platform/utf16.h"

namespace hdx {

namespace {

void PutU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
void PutU16(std::string& out, uint16_t v) {
  uint8_t b[2];
  fqx::PutU16(b, v);
  out.append(reinterpret_cast<const char*>(b), 2);
}
void PutU32(std::string& out, uint32_t v) {
  uint8_t b[4];
  fqx::PutU32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}
void PutU64(std::string& out, uint64_t v) {
  uint8_t b[8];
  fqx::PutU64(b, v);
  out.append(reinterpret_cast<const char*>(b), 8);
}

// A cursor that cannot run past the end of the record.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
  // Compares the remaining byte count instead of adding count to m_at, so the test cannot wrap; on
  // failure the cursor stays where it was.
  bool Take(size_t count, const uint8_t** p) {
    if (m_bytes.size() - m_at < count) return false;
    *p = reinterpret_cast<const uint8_t*>(m_bytes.data()) + m_at;
    m_at += count;
    return true;
  }
  bool U8(uint8_t* v) {
    const uint8_t* p;
    if (!Take(1, &p)) return false;
    *v = *p;
    return true;
  }
  bool U16(uint16_t* v) {
    const uint8_t* p;
    if (!Take(2, &p)) return false;
    *v = fqx::GetU16(p);
    return true;
  }
  bool U32(uint32_t* v) {
    const uint8_t* p;
    if (!Take(4, &p)) return false;
    *v = fqx::GetU32(p);
    return true;
  }
  bool U64(uint64_t* v) {
    const uint8_t* p;
    if (!Take(8, &p)) return false;
    *v = fqx::GetU64(p);
    return true;
  }
  // GetArchiveString moves m_at only when the whole string was read.
  bool String(std::wstring* text) { return GetArchiveString(m_bytes, &m_at, text); }
  bool AtEnd() const { return m_at == m_bytes.size(); }

 private:
  const std::string& m_bytes;
  size_t m_at = 0;
};

// Only a time with all eight fields zero counts as erased; it is stored as FILETIME 0 without
// conversion.
bool IsZeroTime(const platform::SYSTEMTIME& t) {
  return t.wYear == 0 && t.wMonth == 0 && t.wDay == 0 && t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0 &&
         t.wMilliseconds == 0 && t.wDayOfWeek == 0;
}

// One catalog's parsed values; items holds that catalog's item bits, ready for the loading
// serialiser.
struct Record {
  uint32_t properties = 0;
  uint64_t time = 0;
  std::wstring name;
  uint32_t category = 0;
  std::wstring comment, tags, volumeName;
  uint32_t serial = 0;
  uint64_t avail = 0, total = 0, free = 0;
  PropertyArchive items;
};

// Reads the fields in the order the serialiser wrote them. The number of item bits comes from the
// catalog's own tree, so a record made from a tree of another size reads too few or too many
// words; either ends in a short read or in bytes left over.
bool ReadRecord(Reader& in, Catalog& catalog, Record* r) {
  uint32_t high = 0, low = 0;
  if (!in.U32(&r->properties) || !in.U32(&high) || !in.U32(&low) || !in.String(&r->name) ||
      !in.U32(&r->category) || !in.String(&r->comment) || !in.String(&r->tags) || !in.String(&r->volumeName) ||
      !in.U32(&r->serial) || !in.U64(&r->avail) || !in.U64(&r->total) || !in.U64(&r->free))
    return false;
  // High 0x1 and low 0x2 give 0x100000002.
  r->time = uint64_t{high} << 32 | low;
  // A catalog without a root has no item bits in the record.
  if (!catalog.m_root) return true;
  CatalogTrvItemCounter count;
  count.m_recursive = 1;
  count.Walk(catalog.m_root.get());
  for (int i = 0; i < count.m_count; ++i) {
    uint32_t bits = 0;
    if (!in.U32(&bits)) return false;
    r->items.PutU32(bits);
  }
  return true;
}

}  // namespace

// The length counts UTF-16 units (bytes / 2). A 5-unit text gets the header FF FE FF 05; a
// 300-unit text gets FF FE FF FF 2C 01, because 300 is 0x012C.
void PutArchiveString(std::string& out, std::wstring_view text) {
  const std::string units = platform::ToUtf16LeBytes(text);
  const size_t length = units.size() / 2;
  PutU8(out, 0xFF);
  PutU16(out, 0xFFFE);
  if (length < 0xFF) {
    PutU8(out, static_cast<uint8_t>(length));
  } else {
    PutU8(out, 0xFF);
    if (length < 0xFFFE) {
      PutU16(out, static_cast<uint16_t>(length));
    } else {
      PutU16(out, 0xFFFF);
      PutU32(out, static_cast<uint32_t>(length));
    }
  }
  out += units;
}

// Works on a local position and stores it back into *at only after the whole string fits. need(4)
// covers the three marker bytes and the first length byte.
bool GetArchiveString(const std::string& bytes, size_t* at, std::wstring* text) {
  size_t pos = *at;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  auto need = [&](size_t count) { return bytes.size() - pos >= count; };
  if (!need(4) || byte(pos) != 0xFF || fqx::GetU16(reinterpret_cast<const uint8_t*>(bytes.data()) + pos + 1) != 0xFFFE)
    return false;
  pos += 3;
  uint64_t length = byte(pos++);
  // The escapes chain: a length byte of 0xFF means a word follows, and a word of 0xFFFF means a
  // u32 follows.
  if (length == 0xFF) {
    if (!need(2)) return false;
    length = fqx::GetU16(reinterpret_cast<const uint8_t*>(bytes.data()) + pos);
    pos += 2;
    if (length == 0xFFFF) {
      if (!need(4)) return false;
      length = fqx::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + pos);
      pos += 4;
    }
  }
  // Division: a stored length cannot make the product overflow.
  if ((bytes.size() - pos) / 2 < length) return false;
  *text = platform::FromUtf16LeBytes(bytes.data() + pos, static_cast<size_t>(length) * 2);
  *at = pos + static_cast<size_t>(length) * 2;
  return true;
}

// Catalogs are written in list order with no count, so a restore must be given the same list in
// the same order.
std::string SerializeCatalogsheetRollback(const std::vector<CatalogPtr>& catalogs) {
  std::string out;
  for (const CatalogPtr& c : catalogs) {
    FILETIME time = 0;
    // Both an erased time and one that fails to convert are stored as 0.
    if (!IsZeroTime(c->m_time) && !platform::SystemTimeToFileTime(c->m_time, &time)) time = 0;
    PutU32(out, c->m_properties);
    PutU32(out, static_cast<uint32_t>(time >> 32));
    PutU32(out, static_cast<uint32_t>(time));
    PutArchiveString(out, c->m_name);
    PutU32(out, c->m_categoryId);
    PutArchiveString(out, c->m_comment);
    PutArchiveString(out, c->m_tag);
    PutArchiveString(out, c->m_volumeName);
    PutU32(out, c->m_volumeSerial);
    PutU64(out, c->m_diskAvail);
    PutU64(out, c->m_diskTotal);
    PutU64(out, c->m_diskFree);
    // The item bits follow the fields directly, in the walk's pre-order.
    if (c->m_root) {
      PropertyArchive items;
      CatalogTrvItemPropSerializer store(items, false);
      store.Walk(c->m_root.get());
      out.append(reinterpret_cast<const char*>(items.Bytes().data()), items.Bytes().size());
    }
  }
  return out;
}

// Works in two passes: every record is parsed and the end is checked before any catalog changes,
// so a failure leaves all the catalogs as they were.
bool RestoreCatalogsheetRollback(const std::string& bytes, const std::vector<CatalogPtr>& catalogs,
                                 const HDXDoc& doc) {
  Reader in(bytes);
  std::vector<Record> records(catalogs.size());
  for (size_t i = 0; i < catalogs.size(); ++i) {
    if (!ReadRecord(in, *catalogs[i], &records[i])) return false;
  }
  // Bytes left over mean the record was made for other catalogs or trees.
  if (!in.AtEnd()) return false;
  for (size_t i = 0; i < catalogs.size(); ++i) {
    Catalog& c = *catalogs[i];
    Record& r = records[i];
    c.m_properties = r.properties;
    // Zeroed first, so a stored 0 comes back as an all-zero time.
    c.m_time = platform::SYSTEMTIME{};
    if (r.time != 0) platform::FileTimeToSystemTime(r.time, &c.m_time);
    c.m_name = std::move(r.name);
    // The stored id is kept only when it is non-zero and the document still finds that category.
    c.m_categoryId = r.category != 0 && doc.FindCategory(r.category) ? r.category : 0;
    c.m_comment = std::move(r.comment);
    c.m_tag = std::move(r.tags);
    c.m_volumeName = std::move(r.volumeName);
    c.m_volumeSerial = r.serial;
    c.m_diskAvail = r.avail;
    c.m_diskTotal = r.total;
    c.m_diskFree = r.free;
    if (c.m_root) {
      CatalogTrvItemPropSerializer load(r.items, true);
      load.Walk(c.m_root.get());
    }
  }
  return true;
}

std::vector<CatalogsheetMemo> TakeCatalogsheetMemo(const std::vector<CatalogPtr>& catalogs) {
  std::vector<CatalogsheetMemo> memo;
  for (const CatalogPtr& c : catalogs) memo.push_back({c->m_rootPath, c->m_diskType});
  return memo;
}

void RestoreCatalogsheetMemo(const std::vector<CatalogsheetMemo>& memo, const std::vector<CatalogPtr>& catalogs) {
  // Pairs entries by index and stops at the shorter list.
  for (size_t i = 0; i < memo.size() && i < catalogs.size(); ++i) {
    catalogs[i]->m_rootPath = memo[i].rootPath;
    catalogs[i]->m_diskType = memo[i].diskType;
  }
}

}  // namespace hdx
