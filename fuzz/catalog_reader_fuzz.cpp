// The catalog reader over arbitrary bytes in memory, behind a header the
// first byte picks (catalog_reader_input.h). Whatever the bytes: no crash, a
// failed read leaves the document empty, an accepted one keeps the model's
// rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CatalogModelChecks.h"
#include "SaveLoad/ReadCatalog.h"
#include "catalog_reader_input.h"
#include "libfqx/io/fqx_memory_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes = CatalogReaderInput(data, size);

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
