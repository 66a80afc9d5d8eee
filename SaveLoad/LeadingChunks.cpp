#include "SaveLoad/LeadingChunks.h"

#include <climits>
#include <cstring>

#include "SaveLoad/CatalogFileLayout.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "libfqx/support/zlib/fqx_zlib.h"

using fqx::GetU32;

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
  uint64_t pos = L::kFileHeaderSize;
  while (file.size() - pos >= L::kChunkHeaderSize) {
    const uint8_t* h = p + pos;
    const bool pass = IsChunkTag("pass", h);
    if (!pass && !IsChunkTag("thmb", h)) break;
    const uint32_t total = fqx::GetU32(h + 4);
    if (total < L::kChunkHeaderSize || total > file.size() - pos) return false;
    if (pass && !out->hasPassword) {
      out->hasPassword = true;
      out->passwordOffset = pos + L::kChunkHeaderSize;
      out->passwordLength = total - L::kChunkHeaderSize;
    } else if (!pass && !out->hasThumbs) {
      out->hasThumbs = true;
      out->thumbOffset = pos + L::kChunkHeaderSize;
      out->thumbLength = total - L::kChunkHeaderSize;
    }
    pos += total;
  }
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
