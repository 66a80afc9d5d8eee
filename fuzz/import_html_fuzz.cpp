// The HTML import over arbitrary bytes.
#include "SaveLoad/ImportHtml.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hdx::ImportHtmlThread worker({}, nullptr, L"");
  RunImportFuzz(worker, data, size);
  return 0;
}
