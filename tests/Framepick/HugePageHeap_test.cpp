#include "Framepick/HugePageHeap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/guarded_child.h"

namespace framepick {
namespace {

// The "VmFlags" line of the mapping that holds `address`, from
// /proc/self/smaps; empty when no mapping does.
std::string MappingFlags(uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t from = 0;
    uintptr_t to = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &from, &to) == 2 && line.find(':') > line.find(' '))
      inside = from <= address && address < to;
    else if (inside && line.rfind("VmFlags:", 0) == 0)
      return line;
  }
  return {};
}

// In a child: the settings hold for the whole process.
TEST(FramepickHugePageHeap, DecoderSizedBlocksComeFromTheHeapsHugePagePart) {
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([] {
    const uintptr_t heapBefore = reinterpret_cast<uintptr_t>(sbrk(0));
    ServeAllocationsFromHugePages();
    const uintptr_t heapEnd = reinterpret_cast<uintptr_t>(sbrk(0));
    if (heapEnd <= heapBefore) return std::string("skipped: the heap did not grow");  // a sanitizer's allocator
    // Past what was there before: the part that was reserved.
    void* filler = malloc(4 << 20);
    void* table = malloc(512 << 10);
    const auto at = reinterpret_cast<uintptr_t>(table);
    std::string out;
    if (!table || at < heapBefore || at >= heapEnd) out += "not from the heap; ";
    if (MappingFlags(at).find(" hg") == std::string::npos) out += "no huge pages asked for: " + MappingFlags(at) + "; ";
    std::memset(table, 1, 512 << 10);
    // Freed memory stays in the heap for the next block.
    free(table);
    void* again = malloc(512 << 10);
    if (again != table) out += "not used again; ";
    free(again);
    free(filler);
    return out.empty() ? std::string("ok") : out;
  });
  ASSERT_TRUE(run.finished);
  if (run.text.rfind("skipped", 0) == 0) GTEST_SKIP() << run.text;
  EXPECT_EQ("ok", run.text);
}

}  // namespace
}  // namespace framepick
