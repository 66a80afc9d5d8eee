// An input stream over bytes in memory, handing out at most `chunk` bytes per
// Read so tests can split data at chosen places.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace hdxtest {

class MemoryInputStream : public fqx::FqxObjectRoot<MemoryInputStream, fqx::FqxXInputStream> {
 public:
  explicit MemoryInputStream(std::string bytes, uint32_t chunk = UINT32_MAX)
      : m_bytes(std::move(bytes)), m_chunk(chunk) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  // Like a file stream: the end shows once a read reached it.
  int32_t GetState() override { return m_state; }
  uint64_t GetAvailable() override { return m_bytes.size() - m_pos; }
  uint32_t Read(void* buffer, uint32_t count) override {
    size_t n = std::min<size_t>({count, m_chunk, m_bytes.size() - m_pos});
    std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    if (m_pos == m_bytes.size()) m_state = fqx::kIOStateEnd;
    return static_cast<uint32_t>(n);
  }

 private:
  std::string m_bytes;
  uint32_t m_chunk;
  size_t m_pos = 0;
  int32_t m_state = fqx::kIOStateGood;
};

inline fqx::FqxPtr<MemoryInputStream> MemoryStream(std::string bytes, uint32_t chunk = UINT32_MAX) {
  return fqx::FqxAdopt(fqx::FqxCreate<MemoryInputStream>(FQX_HERE, std::move(bytes), chunk));
}

}  // namespace hdxtest
