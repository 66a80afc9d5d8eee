#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_file.h"
#include "platform/save_temp_files.h"

namespace platform {
namespace {

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string out(real);
  ::free(real);
  return out;
}

int FlockRetried(int fd, int op) {
  int rc;
  do rc = ::flock(fd, op);
  while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

std::string LockFilePath(const std::string& path) {
  std::string file = RealPath(path);
  if (!file.empty()) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  } else {
    // A name still free: the file its save will make.
    if (errno != ENOENT) return std::string();
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder =
        RealPath(slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash));
    if (name.empty() || folder.empty()) return std::string();
    file = (folder == "/" ? folder : folder + "/") + name;
  }
  const size_t slash = file.find_last_of('/');
  // A document's name may be as long as a name can be.
  return file.substr(0, slash + 1) + "." + std::string(HiddenNamePart(std::string_view(file).substr(slash + 1))) +
         ".lock";
}

FileLock::Result FileLock::Lock(const std::string& path, bool wait, const std::function<void()>& waiting) {
  Unlock();
  m_error = 0;
  const std::string lockPath = LockFilePath(path);
  if (lockPath.empty()) return Result::kLocked;
  bool told = false;
  for (;;) {
    // Not followed: a link planted in a shared folder would have us make or
    // lock a file of the planter's choosing.
    const int fd = AboveStandardDescriptors(
        ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (fd < 0) {
      m_error = errno;
      return Result::kFailed;
    }
    // A FIFO or device planted there is no lock file of ours.
    struct stat held;
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      m_error = EINVAL;
      ::close(fd);
      return Result::kFailed;
    }
    if (FlockRetried(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
        // A file system that locks nothing: its writers are as unguarded
        // as before, and its documents stay writable.
        ::unlink(lockPath.c_str());
        ::close(fd);
        return Result::kLocked;
      }
      if (error != EWOULDBLOCK || !wait) {
        ::close(fd);
        if (error != EWOULDBLOCK) m_error = error;
        return error == EWOULDBLOCK ? Result::kBusy : Result::kFailed;
      }
      if (!told && waiting) waiting();
      told = true;
      if (FlockRetried(fd, LOCK_EX) != 0) {
        m_error = errno;
        ::close(fd);
        return Result::kFailed;
      }
    }
    // The holder before removed its lock file on leaving: this one is
    // nobody's lock any more, and the name may be another's by now.
    struct stat named;
    if (::lstat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      m_lockPath = lockPath;
      m_fd = fd;
      return Result::kLocked;
    }
    ::close(fd);
  }
}

void FileLock::Unlock() {
  if (m_fd < 0) return;
  // Removed while still held, so whoever waits on it sees it gone.
  ::unlink(m_lockPath.c_str());
  ::close(m_fd);
  m_fd = -1;
  m_lockPath.clear();
}

bool FileLock::Holds(const std::string& path) const { return m_fd >= 0 && LockFilePath(path) == m_lockPath; }

}  // namespace platform
