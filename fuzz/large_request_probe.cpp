// Not a harness: scripts/fuzz runs it once, under the options it runs the
// harnesses with, to show that one request larger than the run's memory
// limit returns null, as it would outside the sanitizer, instead of ending
// the run as libFuzzer's out-of-memory. The input is the request in MiB.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t mib = 0;
  for (size_t i = 0; i < size && data[i] >= '0' && data[i] <= '9'; ++i) mib = mib * 10 + (data[i] - '0');
  // Kept in a volatile so the compiler cannot drop the request.
  void* volatile block = std::malloc(mib << 20);
  if (block != nullptr) __builtin_trap();
  return 0;
}
