/*
 * Wraps a POSIX file as an input, an output and a seekable stream at once. Open and Create each
 * close the current file first and swap in the newly opened one only on success, taking a shared
 * or an exclusive advisory lock. Read and Write record the last transfer count and set a failure
 * flag, which GetState reports until the next Close.
 */
#include "libfqx/io/fqx_file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace fqx {

HRESULT FqxFile::QueryInterface(const GUID& id, void** out) {
  // Neither the I/O-state id nor the root id: the three parts would be
  // ambiguous answers.
  if (id == kGuidFqxFile) return Give(static_cast<FqxObject*>(this), out);
  if (id == kGuidFqxXInputStream) return Give(static_cast<FqxXInputStream*>(this), out);
  if (id == kGuidFqxXOutputStream) return Give(static_cast<FqxXOutputStream*>(this), out);
  if (id == kGuidFqxXSeekable) return Give(static_cast<FqxXSeekable*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

void FqxFile::Open(const wchar_t* path) {
  Close();
  if (!path) return;
  platform::PosixFile file;
  // Only a regular file: a FIFO would block the open, a device act on it.
  if (!file.OpenRegularFollowingLinks(path)) return;
  file.LockShared(false);  // advisory: a writer holding it exclusively keeps it
  m_file = std::move(file);
}

bool FqxFile::Create(const wchar_t* path) {
  Close();
  if (!path) return false;
  platform::PosixFile file;
  if (!file.Open(path, O_RDWR | O_CREAT | O_TRUNC, 0644)) return false;
  file.LockExclusive(false);
  m_file = std::move(file);
  return true;
}

bool FqxFile::Close() {
  m_file.Close();
  m_failed = false;
  return true;
}

int32_t FqxFile::GetState() {
  if (!m_file.IsOpen()) return kIOStateBad;
  if (m_failed) return kIOStateFailed;
  // GetAvailable compares the position with the size on each call, so the state follows any later
  // growth of the file.
  return GetAvailable() ? kIOStateGood : kIOStateEnd;
}

uint64_t FqxFile::GetAvailable() {
  if (!m_file.IsOpen()) return 0;
  int64_t pos = m_file.Tell();
  int64_t size = m_file.Size();
  // A failed Tell or Size, or a position at or past the end, gives 0.
  if (pos < 0 || size < 0 || size <= pos) return 0;
  return static_cast<uint64_t>(size - pos);
}

uint32_t FqxFile::Read(void* buffer, uint32_t count) {
  m_lastCount = 0;
  if (!m_file.IsOpen()) return 0;
  int64_t n = m_file.Read(buffer, count);
  if (n < 0) {
    m_failed = true;
    return 0;
  }
  // A read of 0 bytes is the end, not a failure; only a negative result sets the failed flag.
  m_lastCount = static_cast<uint32_t>(n);
  return m_lastCount;
}

uint32_t FqxFile::Write(const void* data, uint32_t count) {
  m_lastCount = 0;
  if (!m_file.IsOpen()) return 0;
  size_t written = 0;
  // A failed write still records the bytes written before the failure.
  if (m_file.Write(data, count, &written) < 0) m_failed = true;
  m_lastCount = static_cast<uint32_t>(written);
  return m_lastCount;
}

int64_t FqxFile::Seek(int64_t offset, int origin) {
  if (!m_file.IsOpen()) return -1;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < kSeekBegin || origin > kSeekEnd) return 0;
  return m_file.Seek(offset, kWhence[origin]);
}

int64_t FqxFile::Tell() { return m_file.IsOpen() ? m_file.Tell() : -1; }

FqxFile* CreateFqxFile(int line, const char* file) { return FqxCreate<FqxFile>(line, file); }

}  // namespace fqx
