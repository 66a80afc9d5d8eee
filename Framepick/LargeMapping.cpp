#include "Framepick/LargeMapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace framepick {

size_t LargeMappingSize(size_t size) {
  if (size > SIZE_MAX - (kLargePageSize - 1)) return 0;
  return (size + kLargePageSize - 1) & ~(kLargePageSize - 1);
}

uint8_t* MapLarge(size_t size) {
  const size_t length = LargeMappingSize(size);
  if (length == 0 || length > SIZE_MAX - kLargePageSize) return nullptr;
  // Mapped one huge page longer, then trimmed to an aligned start: the
  // kernel gives huge pages only to whole aligned 2 MiB ranges.
  void* p = mmap(nullptr, length + kLargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t raw = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = (raw + kLargePageSize - 1) & ~uintptr_t{kLargePageSize - 1};
  if (start > raw) munmap(p, start - raw);
  const uintptr_t end = start + length;
  const uintptr_t rawEnd = raw + length + kLargePageSize;
  if (rawEnd > end) munmap(reinterpret_cast<void*>(end), rawEnd - end);
  auto* data = reinterpret_cast<uint8_t*>(start);
  madvise(data, length, MADV_HUGEPAGE);  // only advice: where refused, small pages still serve
  return data;
}

void UnmapLarge(uint8_t* p, size_t size) {
  if (p) munmap(p, LargeMappingSize(size));
}

void PrefaultLarge(uint8_t* p, size_t size) {
  if (!p) return;
  const size_t length = LargeMappingSize(size);
  if (madvise(p, length, MADV_POPULATE_WRITE) == 0) return;
  // Kernels before 5.14: a write to every page, of the byte already there.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (size_t at = 0; at < length; at += page) {
    volatile uint8_t* byte = p + at;
    *byte = *byte;
  }
}

bool LargeMapping::Reset(size_t size) {
  UnmapLarge(m_data, m_size);
  m_data = MapLarge(size);
  m_size = m_data ? size : 0;
  return m_data != nullptr;
}

}  // namespace framepick
