// Writers of one file keep out of each other's way through a lock file
// beside it: ".NAME.lock" in the folder of the file the path leads to
// (links followed; a long NAME cut as a save's hidden temporary cuts it), held with flock(2) and removed when released. The file
// itself is not locked: a save replaces it, and its readers hold their own
// shared lock on it. A lock file left by a process killed outright locks
// nothing, and the next writer takes it over. Only regular files (or names
// still free) are locked; nobody rewrites a pipe or a device in place, and
// on a file system that cannot lock, nothing is.
// One thread at a time per object; distinct objects may be used from any
// thread.
#pragma once

#include <functional>
#include <string>

namespace platform {

class FileLock {
 public:
  enum class Result {
    kLocked,  // held, or nothing to lock
    kBusy,    // another holds it, and the caller would not wait
    kFailed,  // the lock file could not be made or locked: LastError()
  };

  FileLock() = default;
  ~FileLock() { Unlock(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of `path`, releasing any held before. With `wait` it
  // waits while another holds it, calling `waiting` (may be null) once
  // before; without it, it answers kBusy at once.
  Result Lock(const std::string& path, bool wait, const std::function<void()>& waiting = nullptr);
  // Removes the lock file and lets go; nothing when none is held.
  void Unlock();
  // Whether this object holds the lock of `path`, however spelled.
  bool Holds(const std::string& path) const;
  int LastError() const { return m_error; }

 private:
  std::string m_lockPath;
  int m_fd = -1;
  int m_error = 0;
};

// The lock file of `path`; empty when there is nothing to lock: the path
// leads to something other than a regular file, or its folder cannot be
// reached (the open or save will tell why).
std::string LockFilePath(const std::string& path);

}  // namespace platform
