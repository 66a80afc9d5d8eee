/*
 * Gives the EXIF reader one byte-reading interface over a memory block, a POSIX file or a library
 * input stream. ReadByte and Read drain a 4096-byte buffer and call Refill when it runs dry, and
 * Refill asks the subclass's Fill for fresh bytes. Available adds the bytes still in the buffer to
 * what the subclass reports as unfilled.
 */
#include "libfqx/exif/fqx_exif_byte_source.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "libfqx/io/fqx_stream.h"
#include "platform/posix_file.h"

namespace fqx {
namespace {

constexpr size_t kBufferSize = 4096;

}  // namespace

// The buffer is shrunk to what Fill delivered, so after a short read size() marks the end; this
// returns false only when nothing came.
bool ExifByteSource::Refill() {
  m_buffer.resize(kBufferSize);
  size_t n = Fill(m_buffer.data(), m_buffer.size());
  m_buffer.resize(n);
  m_pos = 0;
  return n > 0;
}

int ExifByteSource::ReadByte() {
  if (m_pos == m_buffer.size() && !Refill()) return -1;
  return m_buffer[m_pos++];
}

size_t ExifByteSource::Read(uint8_t* out, size_t count) {
  size_t got = 0;
  while (got < count) {
    if (m_pos == m_buffer.size() && !Refill()) break;
    size_t n = std::min(count - got, m_buffer.size() - m_pos);
    std::memcpy(out + got, m_buffer.data() + m_pos, n);
    m_pos += n;
    got += n;
  }
  return got;
}

uint64_t ExifByteSource::Available() {
  uint64_t rest = Unfilled();
  if (rest == kUnknown) return kUnknown;
  // Example: 100 bytes left in memory with 30 unread in the buffer gives 130.
  return rest + (m_buffer.size() - m_pos);
}

size_t ExifMemorySource::Fill(uint8_t* out, size_t count) {
  size_t n = std::min(count, m_size - m_pos);
  if (n > 0) std::memcpy(out, m_data + m_pos, n);
  m_pos += n;
  return n;
}

size_t ExifFileSource::Fill(uint8_t* out, size_t count) {
  int64_t n = m_file.Read(out, count);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t ExifStreamSource::Fill(uint8_t* out, size_t count) {
  // A stream may hand out fewer bytes than asked before its end.
  size_t got = 0;
  while (got < count) {
    // Each request is clamped to the stream's 32-bit count, and the loop asks again for the rest.
    uint32_t ask = static_cast<uint32_t>(std::min<size_t>(count - got, UINT32_MAX));
    uint32_t n = m_in.Read(out + got, ask);
    if (n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace fqx
