// The process's private temporary folder: made on first use (0700) inside
// the base folder as "hdx-<pid>-XXXXXX.new", locked (flock), then renamed
// to "hdx-<pid>-XXXXXX" and held locked while the process lives; it holds
// every temporary file and folder the program makes. Making one first
// removes the folders in the same base that this user's killed processes
// left (ours by name and owner, their process gone, their lock free). All
// members are thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class PrivateTempFolder {
 public:
  PrivateTempFolder();
  // Removes the folder, like Cleanup().
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  // The folder to make the private folder in, used when it exists as a
  // folder; otherwise $TMPDIR, else /tmp. Takes effect when the private
  // folder is next made.
  void SetBase(const std::wstring& base);

  // The private folder, made on first use; empty when it cannot be made.
  std::wstring Path();
  // A new empty file named prefix plus a unique part (O_EXCL|O_NOFOLLOW,
  // 0600); its path, or empty on failure or a prefix holding "/".
  std::wstring MakeTempFile(std::wstring_view prefix);
  // A new empty folder (0700) named likewise; its path, or empty.
  std::wstring MakeTempFolder(std::wstring_view prefix);
  // The path of `name` inside the private folder, which is made when needed;
  // nothing is created for the name itself. Empty when `name` is empty, ".",
  // "..", holds "/", or the folder cannot be made.
  std::wstring FixedPath(std::wstring_view name);

  // Removes a file or a whole tree strictly inside the private folder,
  // never following symbolic links (a link is removed, not its target).
  // Refuses an empty or relative path, one with "." or ".." parts, and
  // anything outside. True when the path no longer exists afterwards.
  bool RemoveTree(const std::wstring& path);

  // Removes the private folder and all in it; the next use makes a new one.
  // Does nothing in a forked child, which must not take its parent's folder.
  void Cleanup();
  // Removes it for good: the process is ending, nothing makes another.
  // Without `wait` it does nothing while another thread holds the folder
  // (exit() must not wait for other threads); the signal watcher waits, as
  // the threads it would wait for go on running.
  void CloseForExit(bool wait);

 private:
  std::wstring MakeUnique(std::wstring_view prefix, bool folder);
  std::string EnsureLocked();
  void CleanupLocked();
  std::string MakeUniqueLocked(std::wstring_view prefix, bool folder);

  std::mutex m_mutex;
  std::string m_base;  // native, from SetBase
  std::string m_path;  // native; empty until made
  int m_owner = 0;     // pid that made m_path
  int m_lock = -1;     // m_path open and locked while it exists
  bool m_closed = false;
};

// The one folder of this process, removed by exit() (one atexit handler)
// and on SIGINT, SIGTERM and SIGHUP, after which the process ends by that
// signal (unless it was ignored when the folder was first asked for); the
// named temporaries of saves in progress (SaveTempName) and the lock files
// the process holds (FileLock) go with them. The first call arms that
// removal, and taking a lock calls it.
// exit() does not wait for a thread that holds the folder: what a process
// ending under it leaves, the next start's sweep removes. Any thread.
PrivateTempFolder& ProcessTempFolder();

// Once SIGINT, SIGTERM or SIGHUP has come, does what the watcher does (the
// removal, then the end by that signal) and never returns; otherwise
// returns at once. For a thread that finds the folder or a lock taken
// away, which the interruption did: its failure is none to report. Call
// it holding no lock of the folder, the saves or the locks.
void EndIfInterrupted();

}  // namespace platform
