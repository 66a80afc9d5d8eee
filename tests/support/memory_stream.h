// An input stream over bytes in memory for tests, without seeking, that can
// split its data at chosen places and stand for a faulty source: at most
// `chunk` bytes per Read, a failure at a chosen byte, and a count of bytes
// still to come that is not the truth.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace hdxtest {

class MemoryInputStream : public fqx::FqxObjectRoot<MemoryInputStream, fqx::FqxXInputStream> {
 public:
  explicit MemoryInputStream(std::string bytes, uint32_t chunk = UINT32_MAX)
      : m_bytes(std::move(bytes)), m_chunk(chunk), m_stop(m_bytes.size()) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }

  // Hands out the bytes before `at` only; once a read reaches it the state
  // is `state` (a failure, or "good" for a source that never shows its end)
  // instead of the end.
  void FailAt(size_t at, int32_t state = fqx::kIOStateFailed) {
    m_stop = std::min(at, m_bytes.size());
    m_stateAtStop = state;
  }
  // GetAvailable answers `count` whatever is left: 0 for a source that does
  // not know its size, more than there is for a file that shrank.
  void Announce(uint64_t count) {
    m_announced = count;
    m_announces = true;
  }

  // Like a file stream: the end shows once a read reached it.
  int32_t GetState() override { return m_state; }
  uint64_t GetAvailable() override { return m_announces ? m_announced : m_bytes.size() - m_pos; }
  uint32_t Read(void* buffer, uint32_t count) override {
    const size_t n = std::min<size_t>({count, m_chunk, m_stop - m_pos});
    std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    if (m_pos == m_stop) m_state = m_stateAtStop;
    return static_cast<uint32_t>(n);
  }

 private:
  std::string m_bytes;
  uint32_t m_chunk;
  size_t m_stop;
  int32_t m_stateAtStop = fqx::kIOStateEnd;
  uint64_t m_announced = 0;
  bool m_announces = false;
  size_t m_pos = 0;
  int32_t m_state = fqx::kIOStateGood;
};

inline fqx::FqxPtr<MemoryInputStream> MemoryStream(std::string bytes, uint32_t chunk = UINT32_MAX) {
  return fqx::FqxAdopt(fqx::FqxCreate<MemoryInputStream>(FQX_HERE, std::move(bytes), chunk));
}

}  // namespace hdxtest
