/*
 * Inspects a saved document held in memory. It checks the header, finds the first password and
 * thumbnail chunks and the offset where the body starts, and tells whether that body begins like a
 * zlib stream. ExpandCatalogFile uses FileHeaderCode and ScanLeadingChunks to return the
 * document's bytes with the body uncompressed, under a size limit, or a readable error.
 */
#include "SaveLoad/LeadingChunks.h"

#include <climits>
#include <cstring>

#include "SaveLoad/CatalogFileLayout.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "libfqx/support/zlib/fqx_zlib.h"
#include "platform/codepage.h"

namespace hdx {
namespace {

namespace L = layout;

bool LooksLikeZlib(const uint8_t* p) {
  // These checks are compression method 8, window field at most 7, and the first two bytes read
  // big-endian divisible by 31; for example, 0x78 0x9C gives 30876 = 31 × 996.
  return (p[0] & 0x0F) == 8 && (p[0] >> 4) <= 7 && ((p[0] << 8) | p[1]) % 31 == 0;
}

}  // namespace

bool ScanLeadingChunks(std::string_view file, LeadingChunks* out) {
  *out = LeadingChunks();
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < L::kFileHeaderSize || std::memcmp(p, L::kMagic, 4) != 0) return false;
  auto readHeader = [file](uint64_t at, uint8_t* h) {
    std::memcpy(h, file.data() + at, L::kChunkHeaderSize);
    return true;
  };
  auto onChunk = [out](L::LeadingChunk kind, uint64_t at, const L::ChunkHeader& h) {
    // Only the first chunk of each kind is recorded; the offset skips the chunk header and the
    // length leaves it out.
    if (kind == L::LeadingChunk::kPassword && !out->hasPassword) {
      out->hasPassword = true;
      out->passwordOffset = at + L::kChunkHeaderSize;
      out->passwordLength = h.total - L::kChunkHeaderSize;
    } else if (kind == L::LeadingChunk::kThumbs && !out->hasThumbs) {
      out->hasThumbs = true;
      out->thumbOffset = at + L::kChunkHeaderSize;
      out->thumbLength = h.total - L::kChunkHeaderSize;
    }
    return true;
  };
  uint64_t pos = 0;
  // Only a walk that reaches the body counts; any other ending means the file is broken.
  if (L::WalkLeadingChunks(file.size(), readHeader, onChunk, &pos) != L::LeadingWalkEnd::kBody) return false;
  out->bodyOffset = pos;
  // A body shorter than two bytes is treated as uncompressed.
  out->compressed = file.size() - pos >= 2 && LooksLikeZlib(p + pos);
  return true;
}

CatalogHeaderCode FileHeaderCode(std::string_view head) {
  if (head.size() < L::kFileHeaderSize) return CatalogHeaderCode::kNotDocument;
  switch (L::ClassifyFileHeader(reinterpret_cast<const uint8_t*>(head.data()))) {
    case L::FileHeaderKind::kReadable:
      return CatalogHeaderCode::kOk;
    case L::FileHeaderKind::kOlder:
      return CatalogHeaderCode::kOldVersion;
    case L::FileHeaderKind::kOther:
      break;
  }
  return CatalogHeaderCode::kNotDocument;
}

bool ExpandCatalogFile(std::string_view file, uint64_t limit, std::string* out, std::wstring* error) {
  out->clear();
  auto refuse = [error](CatalogHeaderCode code, const wchar_t* detail = nullptr) {
    *error = platform::DecodeOsName(CatalogHeaderText(code));
    if (detail) *error += std::wstring(L" (") + detail + L")";
    return false;
  };
  // The program's Open tells these apart, and so does the dump.
  if (const CatalogHeaderCode code = FileHeaderCode(file); code != CatalogHeaderCode::kOk) return refuse(code);
  LeadingChunks parts;
  if (!ScanLeadingChunks(file, &parts)) return refuse(CatalogHeaderCode::kBroken);
  // Neither a compressed body nor a chunk: a document file cut behind its
  // header, which the Open cannot read either.
  if (parts.bodyOffset == file.size())
    return refuse(CatalogHeaderCode::kContentUnreadable, L"nothing behind the header");
  // An uncompressed file is returned whole, leading chunks included, when it is within the limit.
  if (!parts.compressed) {
    if (file.size() > limit) {
      *error = L"document too large";
      return false;
    }
    out->assign(file);
    return true;
  }
  // InflateStream is given the offset as an int here, so larger offsets are refused.
  if (parts.bodyOffset > INT_MAX) {
    *error = L"leading chunks too large";
    return false;
  }
  fqx::FqxMemoryInputStream in(file);
  fqx::FqxMemoryOutputStream sink(limit);
  const int rc = fqx::InflateStream(&in, &sink, static_cast<int>(parts.bodyOffset), limit);
  // The inflated size is reported separately from damage, since the sink and the inflation share
  // the same limit.
  if (rc == fqx::kInflateTooLarge) {
    *error = L"inflated body too large";
    return false;
  }
  if (rc != fqx::kInflateDone)
    return refuse(CatalogHeaderCode::kContentUnreadable, rc == fqx::kInflateZlibFailed
                                                             ? L"the compressed body is damaged or cut short"
                                                             : L"the compressed body could not be inflated");
  *out = sink.TakeBytes();
  return true;
}

}  // namespace hdx
