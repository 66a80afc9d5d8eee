/*
 * Sinks for the catalog writer: a growing string, or a file written through a buffer that holds
 * its last m_fill bytes and is written out when full or at Close. An Overwrite of bytes already in
 * the file seeks there, writes and seeks back to the end; one of bytes still buffered only copies.
 * After a failed call, m_failed refuses every later write.
 */
#include "SaveLoad/CatalogOutput.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

namespace hdx {

WriteResult MemoryCatalogOutput::Append(const void* data, size_t count) {
  m_bytes.append(static_cast<const char*>(data), count);
  return {count, false};
}

WriteResult MemoryCatalogOutput::Overwrite(uint64_t offset, const void* data, size_t count) {
  // Rejects any range reaching past the end; written as a subtraction, the test cannot overflow
  // for a huge offset.
  if (offset > m_bytes.size() || count > m_bytes.size() - offset) return {0, true};
  std::memcpy(m_bytes.data() + offset, data, count);
  return {count, false};
}

CatalogFileOutput::CatalogFileOutput(size_t bufferSize) : m_buffer(std::max<size_t>(bufferSize, 64)) {}

CatalogFileOutput::~CatalogFileOutput() { m_file.Close(); }

bool CatalogFileOutput::Create(const std::wstring& path) {
  m_fill = 0;
  m_size = 0;
  m_failed = false;
  return m_file.Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
}

bool CatalogFileOutput::Flush() {
  if (m_fill == 0) return true;
  if (m_file.Write(m_buffer.data(), m_fill) < 0) return false;
  m_fill = 0;
  return true;
}

WriteResult CatalogFileOutput::Append(const void* data, size_t count) {
  if (m_failed || !m_file.IsOpen()) return {0, true};
  // Flushed first, so the file keeps the bytes in order; a count at least the buffer's size then
  // goes straight to the file.
  if (m_fill + count > m_buffer.size()) {
    if (!Flush()) {
      m_failed = true;
      return {0, true};
    }
  }
  if (count >= m_buffer.size()) {
    size_t written = 0;
    if (m_file.Write(data, count, &written) < 0) {
      m_failed = true;
      m_size += written;
      return {written, true};
    }
  } else {
    std::memcpy(m_buffer.data() + m_fill, data, count);
    m_fill += count;
  }
  m_size += count;
  return {count, false};
}

WriteResult CatalogFileOutput::Overwrite(uint64_t offset, const void* data, size_t count) {
  if (m_failed || !m_file.IsOpen() || offset > m_size || count > m_size - offset) return {0, true};
  const uint64_t base = m_size - m_fill;  // also the file position
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  if (offset < base) {
    // Example: m_size 100 and m_fill 30 give base 70; 10 bytes at offset 65 write 5 into the file,
    // then copy 5 to buffer index 0.
    const size_t head = static_cast<size_t>(std::min<uint64_t>(count, base - offset));
    if (m_file.Seek(static_cast<int64_t>(offset), SEEK_SET) < 0 || m_file.Write(bytes, head) < 0 ||
        m_file.Seek(static_cast<int64_t>(base), SEEK_SET) < 0) {
      m_failed = true;
      return {0, true};
    }
    done = head;
  }
  if (done < count) std::memcpy(m_buffer.data() + (offset + done - base), bytes + done, count - done);
  return {count, false};
}

bool CatalogFileOutput::Close() {
  // A failed output skips the flush, but the file is still closed.
  const bool flushed = !m_failed && Flush();
  const bool closed = m_file.Close();
  m_failed = m_failed || !flushed || !closed;
  return !m_failed;
}

}  // namespace hdx
