/*
 * Decodes the fixed parts of the file format: tag text, version digits, file and chunk headers,
 * and the leading "pass" and "thmb" chunks that sit uncompressed ahead of the body.
 * WalkLeadingChunks reads each header through its callback, classifies it with
 * ClassifyLeadingChunk and advances by its total until another tag starts the body.
 */
#include "SaveLoad/CatalogFileLayout.h"

#include <algorithm>
#include <cstring>

#include "libfqx/io/fqx_little_endian.h"

namespace hdx::layout {

std::string TagText(uint32_t tag) {
  std::string text;
  // Tag bytes are taken low byte first. A zero fourth byte ends the text, so "dir\0" gives "dir";
  // any other byte outside printable ASCII shows as "?".
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(tag >> (8 * i));
    if (c == 0 && i == 3) break;  // "dir", "md5"
    text += (c >= 0x21 && c <= 0x7E) ? c : '?';
  }
  return text;
}

int VersionPair(const uint8_t* pair) { return (pair[0] - '0') * 10 + (pair[1] - '0'); }

// A readable header needs major 1 and minor 1 to 4, as in "0104". "0100" counts as older; "0105",
// or a version with a non-digit, counts as other.
FileHeaderKind ClassifyFileHeader(const uint8_t* h) {
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return FileHeaderKind::kOther;
  const int major = VersionPair(h + 4), minor = VersionPair(h + 6);
  if (std::memcmp(h + 8, kCompressMark, sizeof kCompressMark) == 0 &&
      (h[12] == kEncodingUtf16 || h[12] == kEncodingAnsi) && major == kMajorVersion && minor >= kMinMinorVersion &&
      minor <= kMaxMinorVersion)
    return FileHeaderKind::kReadable;
  const bool digits = std::all_of(h + 4, h + 8, [](uint8_t c) { return c >= '0' && c <= '9'; });
  if (digits && (major < kMajorVersion || (major == kMajorVersion && minor < kMinMinorVersion)))
    return FileHeaderKind::kOlder;
  return FileHeaderKind::kOther;
}

ChunkHeader DecodeChunkHeader(const uint8_t* bytes) {
  ChunkHeader h;
  h.tag = fqx::GetU32(bytes);
  h.total = fqx::GetU32(bytes + 4);
  h.headerSize = fqx::GetU32(bytes + 8);
  h.ownEnd = fqx::GetU32(bytes + 12);
  return h;
}

bool ChunkSizesSound(const ChunkHeader& h) {
  return h.headerSize == kChunkHeaderSize && h.total >= kChunkHeaderSize && h.ownEnd >= kChunkHeaderSize &&
         h.ownEnd <= h.total;
}

LeadingChunk ClassifyLeadingChunk(const uint8_t* bytes, uint64_t offset, uint64_t size, ChunkHeader* out) {
  *out = DecodeChunkHeader(bytes);
  if (out->tag != kTagPass && out->tag != kTagThumb) return LeadingChunk::kBody;
  // A total below the header would never move on; one past the end would
  // have the password or the store read from beyond the file.
  if (offset > size || size - offset < kChunkHeaderSize || out->total < kChunkHeaderSize || out->total > size - offset)
    return LeadingChunk::kBroken;
  return out->tag == kTagPass ? LeadingChunk::kPassword : LeadingChunk::kThumbs;
}

LeadingWalkEnd WalkLeadingChunks(uint64_t size, const std::function<bool(uint64_t, uint8_t*)>& readHeader,
                                 const std::function<bool(LeadingChunk, uint64_t, const ChunkHeader&)>& onChunk,
                                 uint64_t* bodyOffset) {
  uint64_t offset = kFileHeaderSize;
  // Each leading total is at least a header, so the offset grows on every pass. Checking size >=
  // offset first keeps the subtraction from wrapping.
  while (size >= offset && size - offset >= kChunkHeaderSize) {
    uint8_t bytes[kChunkHeaderSize];
    if (!readHeader(offset, bytes)) return LeadingWalkEnd::kBroken;
    ChunkHeader header;
    const LeadingChunk kind = ClassifyLeadingChunk(bytes, offset, size, &header);
    if (kind == LeadingChunk::kBody) break;
    if (kind == LeadingChunk::kBroken) return LeadingWalkEnd::kBroken;
    if (!onChunk(kind, offset, header)) return LeadingWalkEnd::kStopped;
    offset += header.total;
  }
  *bodyOffset = offset;
  return LeadingWalkEnd::kBody;
}

}  // namespace hdx::layout
