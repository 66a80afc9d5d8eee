// Memory for buffers of megabytes (decoded frames, bitmaps). Each fresh
// 4 KiB page costs a fault when first touched, and in a virtual machine a
// fault can cost more than filling the page; a frame has hundreds. Huge
// pages, where the kernel gives them on request, take one fault per 2 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace framepick {

// Size of a huge page, the unit a mapping is rounded up to.
constexpr size_t kLargePageSize = size_t{2} << 20;

// `size` rounded up to kLargePageSize; 0 when that overflows.
size_t LargeMappingSize(size_t size);

// A private mapping of LargeMappingSize(size) bytes, zero-filled, aligned
// to kLargePageSize, backed by huge pages where the kernel has them. Null
// when the size is 0 or no memory can be had.
uint8_t* MapLarge(size_t size);
// Gives back what MapLarge(size) returned; null is passed over.
void UnmapLarge(uint8_t* p, size_t size);
// Faults in the memory of what MapLarge(size) returned, keeping its bytes,
// so that a later first write costs no faults; null is passed over.
void PrefaultLarge(uint8_t* p, size_t size);

// One mapping of MapLarge, given back when the owner goes.
class LargeMapping {
 public:
  LargeMapping() = default;
  ~LargeMapping() { UnmapLarge(m_data, m_size); }
  LargeMapping(LargeMapping&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
    other.m_data = nullptr;
    other.m_size = 0;
  }
  LargeMapping& operator=(LargeMapping&& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    return *this;
  }

  // Replaces the mapping by a fresh one of at least `size` bytes; false
  // (and nothing mapped) when it cannot be had.
  bool Reset(size_t size);
  // See PrefaultLarge.
  void Prefault() { PrefaultLarge(m_data, m_size); }

  uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }  // as asked for
  bool empty() const { return m_data == nullptr; }

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
};

}  // namespace framepick
