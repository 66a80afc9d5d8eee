// Bounded reads of little- and big-endian integers for the image decoders.
// A read past the end gives 0 and marks the cursor failed, so a decoder may
// read a whole header and test Ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "libfqx/io/fqx_big_endian.h"
#include "libfqx/io/fqx_little_endian.h"

namespace hdx {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> data, size_t position = 0)
      : m_data(data), m_pos(position <= data.size() ? position : data.size()), m_ok(position <= data.size()) {}

  uint8_t U8() { return Have(1) ? m_data[m_pos++] : 0; }
  uint16_t Le16() {
    if (!Have(2)) return 0;
    const uint16_t v = fqx::GetU16(Here());
    m_pos += 2;
    return v;
  }
  uint32_t Le32() {
    const uint32_t low = Le16();
    return low | uint32_t{Le16()} << 16;
  }
  uint16_t Be16() {
    if (!Have(2)) return 0;
    const uint16_t v = fqx::GetU16Be(Here());
    m_pos += 2;
    return v;
  }
  uint32_t Be32() {
    const uint32_t high = Be16();
    return high << 16 | Be16();
  }
  void Skip(size_t n) {
    if (Have(n)) m_pos += n;
  }

  bool Ok() const { return m_ok; }
  size_t Position() const { return m_pos; }
  size_t Left() const { return m_data.size() - m_pos; }
  const uint8_t* Here() const { return m_data.data() + m_pos; }

 private:
  bool Have(size_t n) {
    if (n <= m_data.size() - m_pos) return true;
    m_ok = false;
    m_pos = m_data.size();
    return false;
  }

  std::span<const uint8_t> m_data;
  size_t m_pos;
  bool m_ok;
};

}  // namespace hdx
