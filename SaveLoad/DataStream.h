// The one buffer the catalog writer gathers a chunk's strings in. Emptied,
// never freed, between chunks; it grows by doubling.
#pragma once

#include <cstdint>
#include <vector>

namespace hdx::IO {

class DataStream {
 public:
  // Starts with `size` zero bytes; HasBuffer() tells whether they were had.
  explicit DataStream(uint32_t size = 4096);

  bool HasBuffer() const { return !m_buffer.empty(); }
  // Position 0 and every byte written since the last reset zeroed.
  void Reset();
  // Copies `bytes` bytes of `source` to the position and advances by
  // `advance` (at least `bytes`), so the bytes in between stay zero
  // (terminators, fill). False when the buffer could not grow.
  bool Append(uint32_t bytes, uint32_t advance, const void* source);
  // Advances over `count` zero bytes.
  bool Skip(uint32_t count) { return Append(0, count, nullptr); }
  // Zero bytes up to the next multiple of 4.
  bool PadTo4() { return Skip((4 - m_position % 4) % 4); }

  uint32_t Position() const { return m_position; }
  const uint8_t* Data() const { return m_buffer.data(); }
  uint32_t Capacity() const { return static_cast<uint32_t>(m_buffer.size()); }

 private:
  bool Grow(uint32_t size);

  std::vector<uint8_t> m_buffer;
  uint32_t m_position = 0;
  uint32_t m_used = 0;  // highest position since the last reset
};

}  // namespace hdx::IO
