/*
 * Buffered file streams in both directions. The input stream reads 64 KiB chunks into its buffer
 * and counts down the file size taken at Open, setting the end state when that count or the file
 * runs out. The output stream collects writes in a 64 KiB buffer and writes it out when a write
 * would overflow it, and on Flush, Seek and Close. Once failed or bad, the output stream refuses
 * further writes and seeks.
 */
#include "libfqx/io/fqx_file_streams.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "libfqx/io/fqx_stream_query.h"

namespace fqx {
namespace {

constexpr size_t kInputBufferSize = 64 * 1024;
constexpr size_t kOutputBufferSize = 64 * 1024;

}  // namespace

HRESULT FqxInputFileStream::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxInputFileStream) return Give(static_cast<FqxObject*>(this), out);
  if (IsInputStreamId(id)) return Give(static_cast<FqxXInputStream*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

bool FqxInputFileStream::Open(const wchar_t* path) {
  if (!path) return false;
  platform::PosixFile file;
  if (!file.Open(path, O_RDONLY)) return false;
  struct stat st;
  // A folder cannot be opened as a file, as on Windows.
  if (fstat(file.fd(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  int64_t size = file.Size();
  m_file = std::move(file);
  m_buffer.clear();
  m_pos = 0;
  // A size that cannot be read leaves the budget unbounded, so only a short read ends the stream.
  m_left = size < 0 ? UINT64_MAX : static_cast<uint64_t>(size);
  m_state = kIOStateGood;
  return true;
}

uint32_t FqxInputFileStream::Read(void* buffer, uint32_t count) {
  if (!m_file.IsOpen()) {
    m_state = kIOStateBad;
    return 0;
  }
  uint8_t* dst = static_cast<uint8_t*>(buffer);
  uint32_t got = 0;
  while (got < count) {
    if (m_pos == m_buffer.size()) {
      m_buffer.resize(kInputBufferSize);
      int64_t n = m_file.Read(m_buffer.data(), m_buffer.size());
      // A read error leaves the buffer empty, so the next call reads from the file again.
      m_buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
      m_pos = 0;
      if (n < 0) {
        m_state = kIOStateBad;
        return got;
      }
      if (n == 0) break;
    }
    size_t take = std::min<size_t>(count - got, m_buffer.size() - m_pos);
    std::memcpy(dst + got, m_buffer.data() + m_pos, take);
    m_pos += take;
    got += static_cast<uint32_t>(take);
  }
  // The count is clamped so that a file longer than its size at Open cannot wrap it below zero.
  m_left -= std::min<uint64_t>(m_left, got);
  if (m_left == 0)
    m_state = kIOStateEnd;
  else if (got < count) {
    m_left = 0;
    m_state = kIOStateEnd | kIOStateFailed;
  } else {
    m_state = kIOStateGood;
  }
  return got;
}

FqxOutputFileStream::~FqxOutputFileStream() { Close(); }

HRESULT FqxOutputFileStream::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxOutputFileStream) return Give(static_cast<FqxObject*>(this), out);
  if (IsOutputStreamId(id)) return Give(static_cast<FqxXOutputStream*>(this), out);
  // The seekable part is reached by a direct conversion only.
  return FqxObject::QueryInterface(id, out);
}

bool FqxOutputFileStream::Open(const wchar_t* path) {
  Close();
  m_state = kIOStateGood;
  if (!path || !m_file.Open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    m_state |= kIOStateFailed;
    return false;
  }
  m_buffer.reserve(kOutputBufferSize);
  return true;
}

bool FqxOutputFileStream::WriteOut() {
  // The buffer is cleared even after a failed write, so those bytes are dropped and the stream
  // turns bad.
  if (m_buffer.empty()) return true;
  bool ok = m_file.Write(m_buffer.data(), m_buffer.size()) >= 0;
  m_buffer.clear();
  if (!ok) m_state |= kIOStateBad;
  return ok;
}

void FqxOutputFileStream::Close() {
  if (!m_file.IsOpen()) return;
  // Buffered bytes are written only if the stream had not failed; the file is closed either way.
  bool ok = (m_state & (kIOStateFailed | kIOStateBad)) == 0 && WriteOut();
  if (!m_file.Close() || !ok) m_state |= kIOStateFailed;
}

uint32_t FqxOutputFileStream::Write(const void* data, uint32_t count) {
  if (!m_file.IsOpen()) {
    m_state |= kIOStateBad;
    return 0;
  }
  if (m_state & (kIOStateFailed | kIOStateBad)) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Example: 60 KiB buffered plus an 8 KiB write exceeds 64 KiB, so the buffer is written out
  // first and the 8 KiB is then buffered. A write of 64 KiB or more goes straight to the file.
  if (m_buffer.size() + count > kOutputBufferSize) {
    if (!WriteOut()) return 0;
    if (count >= kOutputBufferSize) {
      size_t written = 0;
      if (m_file.Write(p, count, &written) < 0) {
        m_state |= kIOStateBad;
        return static_cast<uint32_t>(written);
      }
      return count;
    }
  }
  m_buffer.insert(m_buffer.end(), p, p + count);
  return count;
}

void FqxOutputFileStream::Flush() {
  if ((m_state & (kIOStateFailed | kIOStateBad)) || !m_file.IsOpen()) return;
  WriteOut();
}

int64_t FqxOutputFileStream::Seek(int64_t offset, int origin) {
  if (m_file.IsOpen() && !(m_state & (kIOStateFailed | kIOStateBad))) {
    // Buffered bytes are written first so the seek starts from the true file position; an
    // out-of-range origin also marks the stream failed.
    if (WriteOut() && origin >= kSeekBegin && origin <= kSeekEnd) {
      static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
      int64_t pos = m_file.Seek(offset, kWhence[origin]);
      if (pos >= 0) return pos;
    }
    m_state |= kIOStateFailed;
  }
  return -1;
}

int64_t FqxOutputFileStream::Tell() {
  if (!m_file.IsOpen() || (m_state & (kIOStateFailed | kIOStateBad))) return -1;
  int64_t pos = m_file.Tell();
  // The bytes still in the buffer are added because they belong after the file position.
  return pos < 0 ? -1 : pos + static_cast<int64_t>(m_buffer.size());
}

FqxInputFileStream* CreateFqxInputFileStream(int line, const char* file) {
  return FqxCreate<FqxInputFileStream>(line, file);
}

FqxOutputFileStream* CreateFqxOutputFileStream(int line, const char* file) {
  return FqxCreate<FqxOutputFileStream>(line, file);
}

}  // namespace fqx
