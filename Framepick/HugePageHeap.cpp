#include "Framepick/HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "Framepick/LargeMapping.h"

namespace framepick {
namespace {

// Enough for a few decoders of 4K video; only what is touched is memory.
constexpr int kHeapReserve = 256 << 20;
// The largest mmap threshold the C library takes.
constexpr int kMapThreshold = 32 << 20;

uintptr_t Heap() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

}  // namespace

void ServeAllocationsFromHugePages() {
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  mallopt(M_TOP_PAD, kHeapReserve);
  // Other arenas are heaps of their own that threads would grow page by
  // page; FFmpeg's threads allocate too seldom to contend for one.
  mallopt(M_ARENA_MAX, 1);
  const uintptr_t before = Heap();
  // A block larger than any free room at the start grows the heap, by the
  // reserve too; volatile, as a block never used may be optimised away.
  void* volatile block = malloc(kMapThreshold - 4096);
  free(block);
  const uintptr_t start = (before + kLargePageSize - 1) & ~uintptr_t{kLargePageSize - 1};
  const uintptr_t end = Heap() & ~uintptr_t{kLargePageSize - 1};
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace framepick
