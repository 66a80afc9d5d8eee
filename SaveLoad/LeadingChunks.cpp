#include "SaveLoad/LeadingChunks.h"

#include <climits>
#include <cstring>

#include "SaveLoad/CatalogFileLayout.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "libfqx/support/zlib/fqx_zlib.h"

namespace hdx {
namespace {

namespace L = layout;

bool LooksLikeZlib(const uint8_t* p) {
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
  if (L::WalkLeadingChunks(file.size(), readHeader, onChunk, &pos) != L::LeadingWalkEnd::kBody) return false;
  out->bodyOffset = pos;
  out->compressed = file.size() - pos >= 2 && LooksLikeZlib(p + pos);
  return true;
}

bool ExpandCatalogFile(std::string_view file, uint64_t limit, std::string* out, std::wstring* error) {
  out->clear();
  LeadingChunks parts;
  if (!ScanLeadingChunks(file, &parts)) {
    *error = L"not a catalog document (bad header or leading chunk)";
    return false;
  }
  if (!parts.compressed) {
    if (file.size() > limit) {
      *error = L"document too large";
      return false;
    }
    out->assign(file);
    return true;
  }
  if (parts.bodyOffset > INT_MAX) {
    *error = L"leading chunks too large";
    return false;
  }
  fqx::FqxMemoryInputStream in(file);
  fqx::FqxMemoryOutputStream sink(limit);
  const int rc = fqx::InflateStream(&in, &sink, static_cast<int>(parts.bodyOffset), limit);
  if (rc != fqx::kInflateDone) {
    *error = rc == fqx::kInflateTooLarge ? L"inflated body too large" : L"could not inflate the body (" + std::to_wstring(rc) + L")";
    return false;
  }
  *out = sink.TakeBytes();
  return true;
}

}  // namespace hdx
