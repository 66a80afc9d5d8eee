/*
 * Wraps a POSIX descriptor with I/O that retries on EINTR, flock locking and error recording. Each
 * failing call stores errno in m_lastError through Fail and returns false or -1. Every open adds
 * O_CLOEXEC and moves the descriptor above 0, 1 and 2 with AboveStandardDescriptors.
 * OpenRegularChecked stats the name before opening and compares device and inode after, telling
 * each success to the observer set by SetOpenRegularObserver. Wide paths pass through
 * EncodeOsName, so a name read back by DecodeOsName opens the same bytes.
 */
#include "platform/posix_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <utility>

#include "platform/codepage.h"

namespace platform {
namespace {

// Atomic so the observer may be swapped from any thread while others open files; null means nobody
// is told.
std::atomic<PosixFile::OpenObserver> g_openObserver{nullptr};

}  // namespace

PosixFile::OpenObserver PosixFile::SetOpenRegularObserver(OpenObserver observer) {
  // The previous observer is returned, so a caller can put it back.
  return g_openObserver.exchange(observer);
}

PosixFile::~PosixFile() { Close(); }

PosixFile::PosixFile(PosixFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_lastError(other.m_lastError) {}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    // The descriptor held before is closed first, or it would leak.
    Close();
    m_fd = std::exchange(other.m_fd, -1);
    m_lastError = other.m_lastError;
  }
  return *this;
}

bool PosixFile::Fail() { return Fail(errno); }

bool PosixFile::Fail(int error) {
  m_lastError = error;
  return false;
}

bool PosixFile::Open(std::wstring_view path, int flags, mode_t mode) {
  return OpenNative(EncodeOsName(path), flags, mode);
}

bool PosixFile::OpenNative(const std::string& path, int flags, mode_t mode) {
  Close();
  int fd;
  do {
    // A signal arriving during a blocking open, such as one on a slow share, is retried rather
    // than reported.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  // With a standard stream closed, open could hand out 0, 1 or 2, and writes meant for stdout or
  // stderr would land in this file.
  fd = AboveStandardDescriptors(fd);
  if (fd < 0) return Fail();
  m_fd = fd;
  return true;
}

bool PosixFile::OpenRegular(std::wstring_view path) { return OpenRegularNative(EncodeOsName(path)); }

bool PosixFile::OpenRegularNative(const std::string& path) { return OpenRegularChecked(path, false, nullptr); }

bool PosixFile::OpenRegularFollowingLinks(std::wstring_view path, mode_t* kind) {
  return OpenRegularChecked(EncodeOsName(path), true, kind);
}

bool PosixFile::OpenRegularChecked(const std::string& path, bool followLinks, mode_t* kind) {
  Close();
  // The kind is looked at before anything is opened: opening a device can
  // act on it and opening a FIFO waits for a writer.
  struct stat named;
  if ((followLinks ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named)) != 0) return Fail();
  if (!S_ISREG(named.st_mode)) {
    if (kind) *kind = named.st_mode & S_IFMT;
    // The error tells the kind: ELOOP for a link, EISDIR for a folder, ENXIO for a device, FIFO or
    // socket; *kind gets the S_IFMT bits.
    return Fail(S_ISLNK(named.st_mode) ? ELOOP : S_ISDIR(named.st_mode) ? EISDIR : ENXIO);
  }
  // Should another file take the name meanwhile, the flags keep the open
  // from waiting (or following), and the check below refuses it.
  if (!OpenNative(path, O_RDONLY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW))) return false;
  struct stat opened;
  // Same device and inode as the stat above; otherwise another file took the name in between.
  if (::fstat(m_fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
    if (OpenObserver observer = g_openObserver.load(std::memory_order_relaxed)) observer(path);
    return true;
  }
  Close();
  // EAGAIN marks a file swapped under the name, not a missing or unreadable path.
  return Fail(EAGAIN);
}

int AboveStandardDescriptors(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  // The copy is the lowest free descriptor from 3 up, also close-on-exec; the low one is closed
  // either way, with errno from fcntl kept across close. For example fd 1 becomes 3 when 3 is
  // free.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

bool IsRegularFile(std::wstring_view path) {
  struct stat st;
  return ::lstat(EncodeOsName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFile::Close() {
  if (m_fd < 0) return true;
  // Linux releases the descriptor even when close fails, so never retry.
  const int rc = ::close(m_fd);
  m_fd = -1;
  // A failed close still leaves the object closed; it returns false with the error.
  return rc == 0 || Fail();
}

// The caller now owns the descriptor; this object will not close it.
int PosixFile::Release() { return std::exchange(m_fd, -1); }

int64_t PosixFile::Read(void* buffer, size_t count) {
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(m_fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
      return -1;
    }
    // End of file: the count so far is returned, so a short result means the file ended.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t PosixFile::Write(const void* buffer, size_t count, size_t* written) {
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  // The full count on success; -1 on error, with *written telling how much went out before it,
  // e.g. 4096 of 8192.
  int64_t result = static_cast<int64_t>(count);
  while (done < count) {
    const ssize_t n = ::write(m_fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
      result = -1;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written != nullptr) *written = done;
  return result;
}

int64_t PosixFile::PRead(void* buffer, size_t count, uint64_t offset) {
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    // The offset moves on with the bytes read, while the file position stays where it was.
    const ssize_t n = ::pread(m_fd, p + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t PosixFile::Seek(int64_t offset, int whence) {
  const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  if (pos < 0) Fail();
  return pos;
}

int64_t PosixFile::Tell() { return Seek(0, SEEK_CUR); }

int64_t PosixFile::Size() {
  struct stat st;
  if (::fstat(m_fd, &st) != 0) {
    Fail();
    return -1;
  }
  return st.st_size;
}

bool PosixFile::Sync() { return ::fsync(m_fd) == 0 || Fail(); }

namespace {

int Flock(int fd, int op) {
  int rc;
  do {
    rc = ::flock(fd, op);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

bool PosixFile::LockShared(bool wait) {
  // Without wait, a lock held elsewhere fails at once and leaves EWOULDBLOCK in the last error.
  return Flock(m_fd, LOCK_SH | (wait ? 0 : LOCK_NB)) == 0 || Fail();
}

bool PosixFile::LockExclusive(bool wait) {
  return Flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0 || Fail();
}

bool PosixFile::Unlock() { return Flock(m_fd, LOCK_UN) == 0 || Fail(); }

}  // namespace platform
