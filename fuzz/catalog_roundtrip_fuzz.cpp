// What the reader accepts must survive the writer: written and read again
// it gives the same model, and writing that model gives the same bytes.
// Input as for catalog_reader: the first byte picks a header or none
// (catalog_reader_input.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CatalogModelChecks.h"
#include "SaveLoad/CatalogOutput.h"
#include "SaveLoad/ReadCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "catalog_reader_input.h"
#include "libfqx/io/fqx_memory_streams.h"

namespace {

bool Read(HDXDoc& doc, const std::string& bytes) {
  fqx::FqxMemoryInputStream in(bytes);
  hdx::CatalogReader reader(doc, &in);
  return reader.Read().ok();
}

std::string Write(const HDXDoc& doc) {
  hdx::MemoryCatalogOutput out;
  hdx::CatalogWriter writer(doc, out);
  if (!writer.Write().ok()) __builtin_trap();  // the writer refused a model the reader built
  return out.TakeBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes = CatalogReaderInput(data, size);

  HDXDoc first;
  if (!Read(first, bytes)) return 0;
  const std::string written = Write(first);
  HDXDoc second;
  if (!Read(second, written)) __builtin_trap();
  if (!hdxtest::CheckCatalogModel(second).empty()) __builtin_trap();
  if (Write(second) != written) __builtin_trap();
  return 0;
}
