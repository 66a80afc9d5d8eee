// An output stream into memory that can stand for a full disk: it takes at
// most `room` bytes, cuts the write that passes them short and fails from
// then on. With `keep` false it only counts, for sinks of unbounded input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace hdxtest {

class MemoryOutputStream : public fqx::FqxObjectRoot<MemoryOutputStream, fqx::FqxXOutputStream> {
 public:
  explicit MemoryOutputStream(uint64_t room = UINT64_MAX, bool keep = true)
      : m_room(room), m_keep(keep) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override { return m_state; }
  uint32_t Write(const void* data, uint32_t count) override {
    if (m_state != fqx::kIOStateGood) return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, m_room - m_size));
    if (m_keep) m_bytes.append(static_cast<const char*>(data), n);
    m_size += n;
    if (n < count) m_state = fqx::kIOStateFailed;
    return n;
  }
  void Flush() override { ++m_flushes; }

  const std::string& bytes() const { return m_bytes; }
  uint64_t size() const { return m_size; }
  int flushes() const { return m_flushes; }

 private:
  uint64_t m_room;
  bool m_keep;
  std::string m_bytes;
  uint64_t m_size = 0;
  int m_flushes = 0;
  int32_t m_state = fqx::kIOStateGood;
};

inline fqx::FqxPtr<MemoryOutputStream> MemorySink(uint64_t room = UINT64_MAX, bool keep = true) {
  return fqx::FqxAdopt(fqx::FqxCreate<MemoryOutputStream>(FQX_HERE, room, keep));
}

}  // namespace hdxtest
