/*
 * Serves reads and seeks over an in-memory byte buffer, and counts writes up to a byte limit,
 * keeping the bytes only when asked to; once a write is cut short, the output stream takes no
 * more.
 */
#include "libfqx/io/fqx_memory_streams.h"

#include <algorithm>
#include <cstring>

namespace fqx {

HRESULT FqxMemoryInputStream::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxXInputStream) return Give(static_cast<FqxXInputStream*>(this), out);
  if (id == kGuidFqxXSeekable) return Give(static_cast<FqxXSeekable*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

uint32_t FqxMemoryInputStream::Read(void* buffer, uint32_t count) {
  // Seek and Read keep m_pos within the buffer, so the subtraction cannot wrap; at the end n is 0
  // and nothing is copied.
  const size_t n = std::min<size_t>(count, m_bytes.size() - m_pos);
  if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
  m_pos += n;
  return static_cast<uint32_t>(n);
}

int64_t FqxMemoryInputStream::Seek(int64_t offset, int origin) {
  // An origin other than the three known ones returns 0 and leaves the position as it was.
  int64_t base = 0;
  if (origin == kSeekCurrent) base = static_cast<int64_t>(m_pos);
  else if (origin == kSeekEnd) base = static_cast<int64_t>(m_bytes.size());
  else if (origin != kSeekBegin) return 0;
  const int64_t target = base + offset;
  if (target < 0) return -1;
  // A target past the end is clamped: in a 10-byte buffer, Seek(5, kSeekEnd) lands at 10.
  m_pos = std::min<size_t>(static_cast<size_t>(target), m_bytes.size());
  return static_cast<int64_t>(m_pos);
}

uint32_t FqxMemoryOutputStream::Write(const void* data, uint32_t count) {
  if (m_state != kIOStateGood) return 0;
  // With a limit of 100 and 90 bytes counted, a 20-byte write takes 10 and sets the failed state.
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, m_limit - m_size));
  if (m_keep) m_bytes.append(static_cast<const char*>(data), n);
  m_size += n;
  if (n < count) m_state = kIOStateFailed;
  return n;
}

}  // namespace fqx
