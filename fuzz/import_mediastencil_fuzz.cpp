// The MediaStencil listing import over arbitrary bytes.
#include "SaveLoad/ImportMediaStencil.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hdx::ImportMediaStencilThread worker({}, nullptr, L"");
  RunImportFuzz(worker, data, size);
  return 0;
}
