// An output stream into memory for tests: the library's memory stream, which
// can stand for a full disk (it takes at most `room` bytes, cuts the write
// that passes them short and fails from then on) or only count (`keep`
// false), and which here also counts its flushes.
#pragma once

#include <cstdint>

#include "libfqx/io/fqx_memory_streams.h"

namespace hdxtest {

class MemoryOutputStream : public fqx::FqxMemoryOutputStream {
 public:
  explicit MemoryOutputStream(uint64_t room = UINT64_MAX, bool keep = true) : FqxMemoryOutputStream(room, keep) {}
  void Flush() override { ++m_flushes; }
  int Flushes() const { return m_flushes; }

 private:
  int m_flushes = 0;
};

inline fqx::FqxPtr<MemoryOutputStream> MemorySink(uint64_t room = UINT64_MAX, bool keep = true) {
  return fqx::FqxAdopt(fqx::FqxCreate<MemoryOutputStream>(FQX_HERE, room, keep));
}

}  // namespace hdxtest
