// The own CSV import over arbitrary bytes; the first byte picks the
// separator.
#include "SaveLoad/ImportCsv.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  hdx::ImportCsvThread worker({}, nullptr, L"", data[0] & 1);
  RunImportFuzz(worker, data + 1, size - 1);
  return 0;
}
