// The Virtual CD-ROM Case listing import over arbitrary bytes.
#include "SaveLoad/ImportVCD.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hdx::ImportVCDThread worker({}, nullptr, L"");
  RunImportFuzz(worker, data, size);
  return 0;
}
