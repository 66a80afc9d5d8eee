// Reads arbitrary bytes as a JPEG file from memory, then touches every value
// it stored so a payload that points outside its allocation is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "libfqx/exif/fqx_exif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader prints two of its messages; keep the fuzzer's output readable.
  static FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  ExifReader reader;
  reader.ReadJpegMemory(data, size);
  reader.AddDerivedValues();
  unsigned sum = 0;
  for (const auto& item : reader.GetDict()) {
    const FqxValue& v = item.second;
    if (const uint8_t* p = v.GetBytes())
      for (uint32_t i = 0; i < v.GetSize(); ++i) sum += p[i];
    else
      sum += static_cast<unsigned>(v.ToInt64());
  }
  if (reader.GetErrorText().size() > ExifReader::kErrorTextChars) __builtin_trap();
  if (reader.GetSections().size() > ExifReader::kMaxSections) __builtin_trap();
  // Keeps the reads from being optimised away.
  __asm__ volatile("" : : "r"(sum));
  return 0;
}
