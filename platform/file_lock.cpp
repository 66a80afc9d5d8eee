#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/exit_list.h"
#include "platform/save_temp_files.h"
#include "platform/temp_folder.h"

namespace platform {
namespace {

constexpr int kAttempts = 100;
// Readable by every user who may write the document, whatever the umask
// of the one who made it; a lock file holds nothing.
constexpr mode_t kLockFileMode = 0644;

// The locks this process holds, for the removal at its end.
using HeldLocks = ExitList<FileLock>;

// Where the lookup of the save's place failed for want of something (a
// descriptor, memory): not an answer about the path.
bool ShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

int FlockRetried(int fd, int op) {
  int rc;
  do rc = ::flock(fd, op);
  while (rc != 0 && errno == EINTR);
  return rc;
}

std::string LockFileName(const SavePlace& place) {
  // A document's name may be as long as a name can be.
  return "." + std::string(HiddenNamePart(place.name)) + ".lock";
}

std::string Joined(const std::string& folder, const std::string& name) {
  return (folder == "/" ? folder : folder + "/") + name;
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Made whole under a hidden name and only then given its own, so that no
// other user finds it private for a moment (the umask may make it so).
// -1 with errno: EEXIST when another made it first.
int MakeLockFile(int folder, const std::string& name) {
  SaveTempName temp(folder, name);
  PosixFile made(temp.Create(0600));
  if (!made.IsOpen()) return -1;
  // A file system without modes keeps what it gives.
  ::fchmod(made.fd(), kLockFileMode);
  if (temp.LinkTo(name.c_str())) return made.Release();
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return -1;
  // No hard links here (FAT, exFAT, some shares): made in place.
  const int fd = AboveStandardDescriptors(
      ::openat(folder, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockFileMode));
  if (fd >= 0) ::fchmod(fd, kLockFileMode);
  return fd;
}

// Opens the lock file `name` in `folder`, made when absent; -1 with errno.
int OpenLockFile(int folder, const std::string& name, bool* made) {
  for (int i = 0; i < kAttempts; ++i) {
    // Not followed: a link planted in a shared folder would have us lock a
    // file of the planter's choosing. Read-only and without O_CREAT: the
    // lock file may be another user's.
    const int fd = AboveStandardDescriptors(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd >= 0 || errno != ENOENT) return fd;
    const int madeFd = MakeLockFile(folder, name);
    if (madeFd >= 0) {
      *made = true;
      return madeFd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

uid_t OwnerOf(int folder, const std::string& name) {
  struct stat st;
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_uid : FileLock::kNoOwner;
}

}  // namespace

std::string LockFilePath(const std::string& path) {
  SavePlace place;
  if (!FindSavePlace(path, &place)) return std::string();
  return Joined(place.folderPath, LockFileName(place));
}

std::string UserName(uid_t uid) {
  std::vector<char> buffer(1024);
  for (;;) {
    struct passwd entry, *found = nullptr;
    const int rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return rc == 0 && found ? std::string(found->pw_name) : std::to_string(uid);
  }
}

FileLock::Result FileLock::Lock(const std::string& path, bool wait, const std::function<void()>& waiting) {
  Unlock();
  m_error = 0;
  m_owner = kNoOwner;
  m_lockPath.clear();
  bool told = false;
  // A lock held when a signal ends the process goes with it: the watcher
  // that removes it is armed before the first lock is taken.
  ProcessTempFolder();
  for (;;) {
    SavePlace place;
    if (!FindSavePlace(path, &place)) {
      if (!ShortOfResources(errno)) return Result::kNothingToLock;
      m_error = errno;
      return Result::kFailed;
    }
    const std::string name = LockFileName(place);
    m_lockPath = Joined(place.folderPath, name);
    const int folder = place.folder.fd();
    bool made = false;
    PosixFile file(OpenLockFile(folder, name, &made));
    const auto fail = [&](int error) {
      m_error = error;
      m_owner = OwnerOf(folder, name);
      return Result::kFailed;
    };
    if (!file.IsOpen()) return fail(errno);
    // A FIFO or device planted there is no lock file of ours.
    struct stat held;
    if (::fstat(file.fd(), &held) != 0 || !S_ISREG(held.st_mode)) return fail(EINVAL);
    if (FlockRetried(file.fd(), LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
        // A file system that locks nothing: its writers are as unguarded
        // as before, and its documents stay writable. Only a lock file of
        // our own making goes: nobody can hold one there.
        if (made) ::unlinkat(folder, name.c_str(), 0);
        m_lockPath.clear();
        return Result::kNothingToLock;
      }
      if (error != EWOULDBLOCK) return fail(error);
      if (!wait) return Result::kBusy;
      if (!told && waiting) waiting();
      told = true;
      if (FlockRetried(file.fd(), LOCK_EX) != 0) return fail(errno);
    }
    // The holder before removed its lock file on leaving: this one is
    // nobody's lock any more, and the name may be another's by now.
    struct stat named;
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
      continue;
    // While it waited, the path may have come to lead elsewhere (a link
    // made or changed): the lock goes where the save now writes. This one
    // is held, so it may go.
    // A lookup that fails is no answer: taken for one, it had this loop
    // take and drop the lock for ever when descriptors ran short.
    SavePlace now;
    if (!FindSavePlace(path, &now)) {
      const int error = errno;
      ::unlinkat(folder, name.c_str(), 0);
      return fail(error);
    }
    if (now.name != place.name || !SameFile(now.folder.fd(), folder)) {
      ::unlinkat(folder, name.c_str(), 0);
      continue;
    }
    HeldLocks& list = HeldLocks::The();
    std::unique_lock<std::mutex> guard(list.mutex);
    if (list.closed) {
      ::unlinkat(folder, name.c_str(), 0);
      guard.unlock();
      // An interruption took the locks: it ends the process, not this.
      EndIfInterrupted();
      return fail(ECANCELED);
    }
    m_folder = std::move(place.folder);
    m_name = name;
    m_fd = file.Release();
    m_pid = ::getpid();
    m_removed = false;
    list.Add(this);
    return Result::kLocked;
  }
}

void FileLock::Unlock() {
  if (m_fd < 0) return;
  HeldLocks& list = HeldLocks::The();
  std::lock_guard<std::mutex> guard(list.mutex);
  // Removed while still held, so whoever waits on it sees it gone, and
  // nobody removes the lock file of the one who took the name next.
  if (!m_removed) ::unlinkat(m_folder.fd(), m_name.c_str(), 0);
  ::close(m_fd);
  m_fd = -1;
  m_folder.Close();
  list.Remove(this);
}

bool FileLock::Holds(const std::string& path) const {
  if (m_fd < 0) return false;
  SavePlace place;
  return FindSavePlace(path, &place) && LockFileName(place) == m_name && SameFile(place.folder.fd(), m_folder.fd());
}

void RemoveHeldLockFilesForExit() {
  HeldLocks& list = HeldLocks::The();
  std::lock_guard<std::mutex> guard(list.mutex);
  list.closed = true;
  const pid_t self = ::getpid();
  list.ForEach([self](FileLock& lock) {
    // A forked child's copies are its parent's locks.
    if (lock.m_pid != self || lock.m_removed) return;
    ::unlinkat(lock.m_folder.fd(), lock.m_name.c_str(), 0);
    lock.m_removed = true;
  });
}

}  // namespace platform
