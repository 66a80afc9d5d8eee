/*
 * Keeps one zero-filled, growable byte buffer that chunks are written into by appending. Append
 * copies bytes and may advance past them, leaving zero fill. Reset zeroes only what was used since
 * the last reset, so the buffer is reused without freeing it.
 */
#include "SaveLoad/DataStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx::IO {

DataStream::DataStream(uint32_t size) {
  try {
    m_buffer.assign(size, 0);
  } catch (const std::bad_alloc&) {
    m_buffer.clear();
  }
}

void DataStream::Reset() {
  // Zeroing up to m_used is enough: bytes beyond it were never written since the last reset, and
  // growth fills with zeros.
  std::memset(m_buffer.data(), 0, m_used);
  m_position = 0;
  m_used = 0;
}

bool DataStream::Grow(uint32_t size) {
  try {
    m_buffer.resize(size, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  LibraryLogLine(LOG_CHANNEL_TRACE, L"hdx.IO.DataStream.Allocate : Expand data stream (" + std::to_wstring(size) + L")");
  return true;
}

bool DataStream::Append(uint32_t bytes, uint32_t advance, const void* source) {
  const uint32_t need = std::max(bytes, advance);
  const uint64_t size = m_buffer.size();
  if (size - m_position < need) {
    // With size 4096 and 96 bytes free, needing 200 doubles the buffer to 8192; needing 5000 grows
    // it to 4096 + 5000 = 9096.
    const uint64_t grown = need < size ? size * 2 : size + need;
    // Positions are u32; a chunk this big could not be stored anyway.
    if (grown > UINT32_MAX || !Grow(static_cast<uint32_t>(grown))) return false;
  }
  if (bytes) std::memcpy(m_buffer.data() + m_position, source, bytes);
  m_position += std::max(bytes, advance);
  m_used = std::max(m_used, m_position);
  return true;
}

}  // namespace hdx::IO
