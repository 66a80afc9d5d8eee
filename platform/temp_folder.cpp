#include "platform/temp_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "platform/posix_file.h"
#include "platform/save_temp_files.h"

namespace platform {
namespace {

constexpr int kUniqueAttempts = 100;
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsAbsoluteFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool RemoveEntry(int parent, const char* name, int depth);

// Deeper trees are left: the removal's stack stays small on any thread.
constexpr int kMaxRemovalDepth = 64;

// Empties the folder open as `fd`, which this call takes over. Allocates
// nothing, so that it serves exit handlers run on out of memory: names are
// read into a buffer on the stack and removed as they come, and the listing
// is read again until a pass finds nothing left to remove.
bool RemoveContents(int fd, int depth = 0) {
  alignas(struct dirent64) char buffer[1024];
  bool empty = false;
  for (int pass = 0; pass < 16 && !empty; ++pass) {
    if (::lseek(fd, 0, SEEK_SET) != 0) break;
    bool removed = false, left = false;
    for (;;) {
      const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
      if (n <= 0) {
        left = left || n < 0;
        break;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += e->d_reclen;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (RemoveEntry(fd, e->d_name, depth)) {
          removed = true;
        } else {
          left = true;
        }
      }
    }
    empty = !removed && !left;
    if (!removed) break;  // what is left cannot be removed
  }
  ::close(fd);
  return empty;
}

bool RemoveEntry(int parent, const char* name, int depth) {
  // A symbolic link is removed, never followed; Linux tells a folder by EISDIR.
  if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR) return false;
  if (depth < kMaxRemovalDepth) {
    const int fd = AboveStandardDescriptors(::openat(parent, name, kDirFlags));
    if (fd >= 0) RemoveContents(fd, depth + 1);
  }
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

std::string RandomPart(size_t length = 8) {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  static const char kDigits[] = "0123456789ABCDEF";
  std::string part(length, '0');
  uint64_t bits = 0;
  for (size_t i = 0; i < length; ++i, bits >>= 4) {
    if (i % 16 == 0) bits = engine();
    part[i] = kDigits[bits & 0xF];
  }
  return part;
}

constexpr char kNamePrefix[] = "hdx-";
// A private folder is made under this suffix, locked, and only then
// renamed to its own name, so no other process finds it unlocked.
constexpr char kNewSuffix[] = ".new";
constexpr size_t kNamePartLength = 6;

// The process id in a private folder's name, "hdx-<pid>-XXXXXX" or the
// same with ".new" while it is being made; 0 when the name is not one of
// ours.
pid_t OwnerOfName(const char* name) {
  if (std::strncmp(name, kNamePrefix, sizeof kNamePrefix - 1) != 0) return 0;
  const char* p = name + sizeof kNamePrefix - 1;
  long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid < 1L << 30) pid = pid * 10 + (*p++ - '0');
  if (p == digits || *p != '-') return 0;
  const size_t rest = std::strlen(p + 1);
  if (rest != kNamePartLength &&
      (rest != kNamePartLength + sizeof kNewSuffix - 1 || std::strcmp(p + 1 + kNamePartLength, kNewSuffix) != 0))
    return 0;
  return static_cast<pid_t>(pid);
}

// Removes the private folders in `base` that this user's processes left
// behind when they were killed: recognised by their name, owned by the
// user, their process gone, and no process holding their lock (a process
// of the same id in another pid namespace still holds it). The base may be
// a symbolic link (a link as TMPDIR); nothing below it is followed.
void RemoveStaleFolders(const std::string& base) {
  const int baseFd = AboveStandardDescriptors(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (baseFd < 0) return;
  DIR* dir = ::fdopendir(baseFd);
  if (dir == nullptr) {
    ::close(baseFd);
    return;
  }
  std::vector<std::string> stale;
  while (const struct dirent* e = ::readdir(dir)) {
    const pid_t pid = OwnerOfName(e->d_name);
    if (pid <= 0 || pid == ::getpid()) continue;
    struct stat st;
    if (::fstatat(baseFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    stale.push_back(e->d_name);
  }
  for (const std::string& name : stale) {
    const int fd = AboveStandardDescriptors(::openat(baseFd, name.c_str(), kDirFlags));
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    RemoveContents(fd);
    ::unlinkat(baseFd, name.c_str(), AT_REMOVEDIR);
  }
  ::closedir(dir);
}

// Interruptions: SIGINT, SIGTERM and SIGHUP end the process as they would,
// after the process folder, the saves' temporaries and the held lock files
// are removed. The handler notes the signal and writes it into a pipe; a
// thread of its own reads it, removes the folder and ends the process by
// the same signal. From the handler on, the process ends by that signal
// whichever thread gets there first: exit() and a thread that finds the
// folder or a lock taken away do the same removal and end it so.
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};
int g_interruptPipe[2] = {-1, -1};
pid_t g_watchingPid = 0;
// The first handled signal; 0 until one came.
std::atomic<int> g_interruption{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");
// Which of kInterruptions got the handler (nohup's choice stays): the
// watcher acts on those alone, whatever else the pipe may hold.
std::atomic<bool> g_handled[std::size(kInterruptions)];

bool IsHandled(unsigned char byte) {
  for (size_t i = 0; i < std::size(kInterruptions); ++i)
    if (kInterruptions[i] == byte && g_handled[i].load()) return true;
  return false;
}

[[noreturn]] void DieBy(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

void OnInterruption(int sig) {
  // A forked child has no watcher: it ends as it would have.
  if (::getpid() != g_watchingPid) {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  const int saved = errno;
  int none = 0;
  g_interruption.compare_exchange_strong(none, sig);
  const unsigned char byte = static_cast<unsigned char>(sig);
  if (::write(g_interruptPipe[1], &byte, 1) != 1) DieBy(sig);
  errno = saved;
}

[[noreturn]] void EndByInterruption(int sig) {
  RemoveSaveTempFilesForExit();
  RemoveHeldLockFilesForExit();
  ProcessTempFolder().CloseForExit(true);
  DieBy(sig);
}

void WatchInterruptions() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  ends[0] = AboveStandardDescriptors(ends[0]);
  ends[1] = AboveStandardDescriptors(ends[1]);
  if (ends[0] < 0 || ends[1] < 0) {
    if (ends[0] >= 0) ::close(ends[0]);
    if (ends[1] >= 0) ::close(ends[1]);
    return;
  }
  g_interruptPipe[0] = ends[0];
  g_interruptPipe[1] = ends[1];
  g_watchingPid = ::getpid();
  try {
    std::thread([] {
      unsigned char byte = 0;
      for (;;) {
        const ssize_t n = ::read(g_interruptPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        if (IsHandled(byte)) break;
      }
      const int first = g_interruption.load();
      EndByInterruption(first != 0 ? first : byte);
    }).detach();
  } catch (const std::system_error&) {
    return;  // no thread: signals keep their default, and the folder stays
  }
  for (size_t i = 0; i < std::size(kInterruptions); ++i) {
    const int sig = kInterruptions[i];
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;  // nohup's choice stays
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_handled[i] = true;
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace

void EndIfInterrupted() {
  if (::getpid() != g_watchingPid) return;
  if (const int sig = g_interruption.load()) EndByInterruption(sig);
}

PrivateTempFolder::PrivateTempFolder() = default;

PrivateTempFolder::~PrivateTempFolder() { Cleanup(); }

void PrivateTempFolder::SetBase(const std::wstring& base) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_base = WithoutTrailingSlashes(EncodeOsName(base));
}

std::string PrivateTempFolder::EnsureLocked() {
  struct stat st;
  if (!m_path.empty() && ::lstat(m_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return m_path;
  // Removed from outside: its lock goes with it.
  if (m_lock >= 0) ::close(m_lock);
  m_lock = -1;
  m_path.clear();
  std::string base = "/tmp";
  const char* env = ::getenv("TMPDIR");
  if (IsAbsoluteFolder(m_base)) {
    base = m_base;
  } else if (env != nullptr && IsAbsoluteFolder(WithoutTrailingSlashes(env))) {
    base = WithoutTrailingSlashes(env);
  }
  if (m_closed) return {};
  RemoveStaleFolders(base);
  const std::string prefix = (base == "/" ? "" : base) + "/" + kNamePrefix + std::to_string(::getpid()) + "-";
  for (int i = 0; i < kUniqueAttempts && m_path.empty(); ++i) {
    const std::string part = RandomPart(kNamePartLength);
    const std::string made = prefix + part + kNewSuffix;
    if (::mkdir(made.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    // Held while the process lives, so no other process takes the folder
    // for a stale one.
    const int fd = AboveStandardDescriptors(::open(made.c_str(), kDirFlags));
    if (fd < 0) continue;  // taken for a stale one before it was opened
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);  // being taken for a stale one
      continue;
    }
    for (int j = 0; j < kUniqueAttempts; ++j) {
      const std::string name = prefix + (j == 0 ? part : RandomPart(kNamePartLength));
      if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
        m_path = name;
        break;
      }
      if (errno == EEXIST) continue;
      // A file system without RENAME_NOREPLACE keeps the first name.
      if (errno == EINVAL || errno == ENOSYS) m_path = made;
      break;  // else removed as a stale one before it was locked: anew
    }
    if (m_path.empty()) {
      ::close(fd);
    } else {
      m_lock = fd;
    }
  }
  if (m_path.empty()) return {};
  m_owner = ::getpid();
  return m_path;
}

std::wstring PrivateTempFolder::Path() {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    path = m_path;
  }
  // The folder made already is looked at without the lock: every extracted
  // archive member asks for it, on every worker.
  struct stat st;
  if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return DecodeOsName(path);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    path = EnsureLocked();
  }
  if (path.empty()) EndIfInterrupted();
  return DecodeOsName(path);
}

std::string PrivateTempFolder::MakeUniqueLocked(std::wstring_view prefix, bool folder) {
  const std::string start = EncodeOsName(prefix);
  if (start.find('/') != std::string::npos || start.find('\0') != std::string::npos) return {};
  const std::string root = EnsureLocked();
  if (root.empty()) return {};
  for (int i = 0; i < kUniqueAttempts; ++i) {
    const std::string path = root + "/" + start + RandomPart();
    if (folder) {
      if (::mkdir(path.c_str(), 0700) == 0) return path;
    } else {
      const int fd =
          AboveStandardDescriptors(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (fd >= 0) {
        ::close(fd);
        return path;
      }
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::wstring PrivateTempFolder::MakeUnique(std::wstring_view prefix, bool folder) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    path = MakeUniqueLocked(prefix, folder);
  }
  if (path.empty()) EndIfInterrupted();
  return path.empty() ? std::wstring() : DecodeOsName(path);
}

std::wstring PrivateTempFolder::MakeTempFile(std::wstring_view prefix) { return MakeUnique(prefix, false); }

std::wstring PrivateTempFolder::MakeTempFolder(std::wstring_view prefix) { return MakeUnique(prefix, true); }

std::wstring PrivateTempFolder::FixedPath(std::wstring_view name) {
  const std::string native = EncodeOsName(name);
  if (!IsPlainName(native)) return {};
  const std::wstring root = Path();
  return root.empty() ? std::wstring() : root + L"/" + DecodeOsName(native);
}

bool PrivateTempFolder::RemoveTree(const std::wstring& path) {
  const std::string native = EncodeOsName(path);
  if (native.empty() || native[0] != '/') return false;
  std::string root;
  {
    // Only the folder's name is taken under the lock: the removal itself
    // goes by descriptors from it, while other threads make and remove
    // their own files.
    std::lock_guard<std::mutex> lock(m_mutex);
    root = m_path;
  }
  if (root.empty() || native.compare(0, root.size() + 1, root + "/") != 0) return false;

  std::vector<std::string> parts;
  size_t pos = root.size() + 1;
  while (pos <= native.size()) {
    size_t end = native.find('/', pos);
    if (end == std::string::npos) end = native.size();
    std::string part = native.substr(pos, end - pos);
    if (part == "." || part == "..") return false;
    if (!part.empty()) parts.push_back(std::move(part));
    pos = end + 1;
  }
  if (parts.empty()) return false;  // the private folder itself: Cleanup()

  // Walks down by descriptors, so a link in the middle cannot lead outside.
  int fd = AboveStandardDescriptors(::open(root.c_str(), kDirFlags));
  if (fd < 0) return false;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const int next = AboveStandardDescriptors(::openat(fd, parts[i].c_str(), kDirFlags));
    const int error = errno;
    ::close(fd);
    if (next < 0) return error == ENOENT;
    fd = next;
  }
  const bool ok = RemoveEntry(fd, parts.back().c_str(), 0);
  ::close(fd);
  return ok;
}

void PrivateTempFolder::Cleanup() {
  std::lock_guard<std::mutex> lock(m_mutex);
  CleanupLocked();
}

void PrivateTempFolder::CloseForExit(bool wait) {
  // exit() never waits: the thread inside may not leave before the process
  // ends (another thread's exit() ends it under it; a hung file system).
  // The next start's sweep takes what is left.
  std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
  if (wait) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return;
  }
  m_closed = true;
  CleanupLocked();
}

void PrivateTempFolder::CleanupLocked() {
  if (m_path.empty() || m_owner != ::getpid()) return;
  // Other threads may still be writing into it: a few rounds.
  for (int round = 0; round < 3; ++round) {
    const int fd = AboveStandardDescriptors(::open(m_path.c_str(), kDirFlags));
    if (fd >= 0) RemoveContents(fd);
    if (::rmdir(m_path.c_str()) == 0 || errno == ENOENT) break;
  }
  if (m_lock >= 0) ::close(m_lock);
  m_lock = -1;
  m_path.clear();
}

namespace {

// exit() removes the folder, the saves' temporaries and the held lock
// files, also when the archive library ends the process on out of memory:
// so the removal allocates nothing. glibc runs each handler once, on the
// first thread in exit() that reaches it; another thread in exit() at the
// same time may end the process before it is done, and the next start's
// sweep takes what is left, as after a SIGKILL.
pid_t g_exitPid = 0;

void RemoveAtExit() {
  if (::getpid() != g_exitPid) return;  // a forked child leaves its parent's
  // An exit that races the watcher ends as the interruption would.
  EndIfInterrupted();
  RemoveSaveTempFilesForExit();
  RemoveHeldLockFilesForExit();
  ProcessTempFolder().CloseForExit(false);
}

}  // namespace

PrivateTempFolder& ProcessTempFolder() {
  // Never destroyed, so late users during exit find a valid object; the
  // folder itself goes at exit through the handler, or on an interruption.
  static PrivateTempFolder* const folder = [] {
    auto* f = new PrivateTempFolder;
    g_exitPid = ::getpid();
    ::atexit(RemoveAtExit);
    WatchInterruptions();
    return f;
  }();
  return *folder;
}

}  // namespace platform
