// A whole document file as the open meets it: the leading chunks walked,
// the body inflated (into memory, capped, so a zlib bomb stops), then the
// catalog reader. No crash, bounded memory, and the model's rules for what
// is accepted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CatalogModelChecks.h"
#include "SaveLoad/LeadingChunks.h"
#include "SaveLoad/ReadCatalog.h"
#include "libfqx/io/fqx_memory_streams.h"

namespace {

constexpr uint64_t kInflateLimit = 16 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  std::string body;
  std::wstring error;
  if (!hdx::ExpandCatalogFile(file, kInflateLimit, &body, &error)) return 0;
  if (body.size() > kInflateLimit) __builtin_trap();

  hdx::LeadingChunks parts;
  if (!hdx::ScanLeadingChunks(file, &parts)) __builtin_trap();  // expanding walked them already
  if (parts.bodyOffset > body.size() || body.compare(0, parts.bodyOffset, file.substr(0, parts.bodyOffset)) != 0)
    __builtin_trap();

  HDXDoc doc;
  fqx::FqxMemoryInputStream in(body);
  hdx::CatalogReader reader(doc, &in);
  if (reader.Read().ok() && !hdxtest::CheckCatalogModel(doc).empty()) __builtin_trap();
  return 0;
}
