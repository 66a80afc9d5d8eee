// The temporary files of saves in progress (the hidden ".name.XXXXXX"
// beside the file being saved), kept in one list so that a process ending
// by a signal or by exit() removes them with its private folder. Each is
// created, renamed and removed under the list's lock. The list allocates
// nothing of its own and is never destroyed: a library holding this code
// may be unloaded, and exit handlers may run while other threads save.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

class SaveTempFile {
 public:
  // Enters a file to be made from `pattern`, a path ending in "XXXXXX".
  // Everything that allocates happens here, before the file exists.
  explicit SaveTempFile(std::string pattern);
  // Removes the file unless it was renamed; errno is kept.
  ~SaveTempFile();
  SaveTempFile(const SaveTempFile&) = delete;
  SaveTempFile& operator=(const SaveTempFile&) = delete;

  // Makes the file (mkostemp, close-on-exec, 0600): its descriptor, or -1
  // with errno; ECANCELED once the process is ending.
  int Create();
  // Renames the file over `target`; false with errno (ECANCELED once the
  // process is ending: the file is gone then).
  bool RenameTo(const char* target);
  const std::string& path() const { return m_path; }

 private:
  friend void RemoveSaveTempFilesForExit();

  std::string m_path;
  pid_t m_owner;
  bool m_exists = false;
  SaveTempFile* m_prev = nullptr;
  SaveTempFile* m_next = nullptr;
};

// Removes this process's save temporaries and refuses any later Create or
// RenameTo: the process is ending. Allocates nothing; any thread.
void RemoveSaveTempFilesForExit();

}  // namespace platform
