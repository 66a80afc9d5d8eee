// The catalog reader over arbitrary bytes in memory. The first byte picks a
// valid header (minor version 1 to 4, UTF-16 or ANSI) to put in front of the
// rest, or none (high bit set), so most inputs reach the chunks. Whatever
// the bytes: no crash, a failed read leaves the document empty, an accepted
// one keeps the model's rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CatalogModelChecks.h"
#include "SaveLoad/ReadCatalog.h"
#include "libfqx/io/fqx_memory_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string bytes;
  if (!(mode & 0x80)) {
    bytes = "hdxc010";
    bytes += static_cast<char>('1' + mode % 4);
    bytes += "zcmp";
    bytes += static_cast<char>((mode & 0x04) ? 1 : 4);
    bytes.append(3, '\0');
  }
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);

  HDXDoc doc;
  fqx::FqxMemoryInputStream in(bytes);
  hdx::CatalogReader reader(doc, &in);
  const hdx::CatalogFileStatus status = reader.Read();
  if (!status.ok()) {
    if (!doc.m_catalogs.empty() || !doc.m_rootCategory->m_children.empty()) __builtin_trap();
    return 0;
  }
  if (!hdxtest::CheckCatalogModel(doc).empty()) __builtin_trap();
  return 0;
}
