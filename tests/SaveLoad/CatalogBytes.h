// Assembles document bytes by hand, field by field, independently of the
// writer: golden files and damaged files for the reader tests. Chunk() is
// the size fix-up: it fills in the total and own-data sizes of a chunk
// from the bytes given to it, so a test that edits own data stays valid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libfqx/io/fqx_little_endian.h"

namespace hdxtest {

class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    m_b.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
  // The file's 64-bit sizes: high half first.
  Bytes& U64HighFirst(uint64_t v) { return U32(static_cast<uint32_t>(v >> 32)).U32(static_cast<uint32_t>(v)); }
  Bytes& Raw(std::string_view s) {
    m_b.append(s);
    return *this;
  }
  Bytes& Zeros(size_t n) {
    m_b.append(n, '\0');
    return *this;
  }
  // UTF-16LE units of BMP text, no terminator.
  Bytes& Utf16(std::u16string_view s) {
    for (char16_t c : s) U16(c);
    return *this;
  }
  // Zero bytes up to a multiple of 4.
  Bytes& Pad4() { return Zeros((4 - m_b.size() % 4) % 4); }
  size_t size() const { return m_b.size(); }
  const std::string& str() const { return m_b; }
  operator std::string() const { return m_b; }

 private:
  std::string m_b;
};

// "hdxc", the version pair, "zcmp", the encoding byte, three zero bytes.
inline std::string FileHeader(const char* version = "0104", uint8_t encoding = 4) {
  return Bytes().Raw("hdxc").Raw(std::string_view(version, 4)).Raw("zcmp").U8(encoding).Zeros(3);
}

// A chunk with its header: tag (4 bytes; "dir" gets a zero byte), total,
// 16, 16 + own data; then the own data and the children.
inline std::string Chunk(std::string_view tag, const std::string& own, const std::string& children = "") {
  std::string t(tag);
  t.resize(4, '\0');
  const uint32_t ownEnd = static_cast<uint32_t>(16 + own.size());
  return Bytes().Raw(t).U32(static_cast<uint32_t>(ownEnd + children.size())).U32(16).U32(ownEnd).Raw(own).Raw(children);
}

// Overwrites a little-endian u32 at `at`.
inline void PokeU32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A "cata" record with its string area: id, name and tag; 88 bytes for
// files of minor version 1 (no disk type, no tag).
inline std::string CatalogRecordBytes(uint32_t id, const std::u16string& name = u"", uint32_t diskType = 0,
                                 const std::u16string& tag = u"", bool v1 = false) {
  const uint32_t nameBytes = name.empty() ? 0 : static_cast<uint32_t>(2 * name.size() + 2);
  const uint32_t tagBytes = tag.empty() ? 0 : static_cast<uint32_t>(2 * tag.size() + 2);
  Bytes r;
  r.Zeros(40).U32(id).U32(0).U32(1).U32(0);  // time and sizes, ids, next item id, serial
  r.U32(0).U32(nameBytes).Zeros(24);         // name; root, label and comment empty
  if (!v1) r.U32(diskType).U32(tagBytes ? nameBytes : 0).U32(tagBytes);
  if (nameBytes) r.Utf16(name).U16(0);
  if (tagBytes) r.Utf16(tag).U16(0);
  return r.Pad4();
}

// An item record (version 2) with its name; stored id 99, parent 77.
inline std::string ItemRecordBytes(uint32_t kind, const std::u16string& name) {
  Bytes r;
  r.U32(99).U32(kind).U32(4).U32(static_cast<uint32_t>((2 * name.size() + 2 + 3) & ~size_t{3}));
  r.Zeros(24).U32(77).U64HighFirst(0).U32(0).U32(0x3F).Utf16(name).U16(0).Pad4();
  return r;
}

inline uint32_t PeekU32(const std::string& b, size_t at) {
  return fqx::GetU32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// One chunk of a well-formed file, as the tests look for them.
struct ChunkAt {
  int depth;
  std::string tag;  // "dir" without its zero byte
  size_t offset;    // of the header
  uint32_t total;
  std::string own;
};

// Every chunk behind the file header, depth-first; trusts the sizes.
inline std::vector<ChunkAt> ListChunks(const std::string& b) {
  std::vector<ChunkAt> out;
  std::vector<size_t> ends;
  size_t pos = 16;
  while (pos + 16 <= b.size()) {
    while (!ends.empty() && pos >= ends.back()) ends.pop_back();
    std::string tag = b.substr(pos, 4);
    if (tag.back() == '\0') tag.pop_back();
    const uint32_t total = PeekU32(b, pos + 4);
    const uint32_t ownEnd = PeekU32(b, pos + 12);
    if (total < 16 || ownEnd < 16 || pos + total > b.size()) break;
    out.push_back({static_cast<int>(ends.size()), tag, pos, total, b.substr(pos + 16, ownEnd - 16)});
    ends.push_back(pos + total);
    pos += ownEnd;
  }
  return out;
}

// The nth chunk with that tag (a copy), or none.
inline std::optional<ChunkAt> FindChunk(const std::vector<ChunkAt>& chunks, const std::string& tag, int nth = 0) {
  for (const ChunkAt& c : chunks)
    if (c.tag == tag && nth-- == 0) return c;
  return std::nullopt;
}

}  // namespace hdxtest
