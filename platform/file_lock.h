// Writers of one file keep out of each other's way through a lock file
// beside the file a save of the path writes: ".NAME.lock" in the folder
// the save writes into, found as the save finds it (links followed, a
// dangling one too, and found again after every wait; a long NAME cut as
// a save's hidden temporary cuts it), held with flock(2). The file itself
// is not locked: a save replaces it, and its readers hold their own shared
// lock on it.
//
// A lock file belongs to every user who may write the file. One that is
// there is opened read-only and without O_CREAT (flock needs no more, and
// the kernel's protected_regular refuses O_CREAT on another user's file in
// a sticky folder); a new one is readable by everyone whatever the umask.
// It is removed only while held, so nobody removes a lock another holds:
// on Unlock, and when the process ends by exit() or by SIGINT, SIGTERM or
// SIGHUP (RemoveHeldLockFilesForExit). One left by a process killed
// outright locks nothing, and the next writer takes it over.
//
// One thread at a time per object; distinct objects may be used from any
// thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/posix_file.h"

namespace platform {

template <class T>
class ExitList;

class FileLock {
 public:
  enum class Result {
    kLocked,         // held
    kNothingToLock,  // the path leads nowhere a save would write (not a
                     // regular file or a free name, no folder), or its file
                     // system locks nothing: the open or save tells the rest
    kBusy,           // another holds it, and the caller would not wait
    kFailed,         // the lock file could not be made, opened or locked,
                     // or its place not looked up (descriptors or memory
                     // short; LockFile() empty then): LastError(),
                     // LockFile(), LockFileOwner()
  };
  static constexpr uid_t kNoOwner = static_cast<uid_t>(-1);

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
  // The lock file of the last Lock, held or not; empty when it had
  // nothing to lock.
  const std::string& LockFile() const { return m_lockPath; }
  // The owner of the lock file that a failed Lock could not use, or
  // kNoOwner where there was none.
  uid_t LockFileOwner() const { return m_owner; }

 private:
  friend void RemoveHeldLockFilesForExit();
  friend class ExitList<FileLock>;

  PosixFile m_folder;  // the lock file's folder, open as a path
  std::string m_name;
  std::string m_lockPath;
  int m_fd = -1;
  int m_error = 0;
  uid_t m_owner = kNoOwner;
  // In the list of held locks while m_fd is open.
  pid_t m_pid = 0;
  bool m_removed = false;  // by RemoveHeldLockFilesForExit
  FileLock* m_prev = nullptr;
  FileLock* m_next = nullptr;
};

// The lock file of `path`; empty when there is nothing to lock: the path
// leads to something other than a regular file, or its folder cannot be
// reached (the open or save will tell why).
std::string LockFilePath(const std::string& path);

// The user's name, or the number where it has none.
std::string UserName(uid_t uid);

// Removes the lock files this process holds, still holding them, and
// refuses any later Lock (ECANCELED): the process is ending. Allocates
// nothing and waits for no more than one file step of another thread;
// any thread.
void RemoveHeldLockFilesForExit();

}  // namespace platform
