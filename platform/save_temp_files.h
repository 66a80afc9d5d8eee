// The hidden names (".name.XXXXXXXX" beside the file being saved) that a
// save's temporary file has in the target's folder: made by an exclusive
// create where the file system has no unnamed files, or given to the
// finished unnamed file just before it is renamed over the target. They
// are kept in one list so that a process ending by a signal or by exit()
// removes them. Each is made, renamed and removed under the list's lock.
// The list allocates nothing of its own and is never destroyed: a library
// holding this code may be unloaded, and exit handlers may run while other
// threads save.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

template <class T>
class ExitList;

// What a hidden name beside `target` keeps of it: its first 200 bytes or
// fewer, no character cut in two, for a file system that takes names as
// characters (exFAT, NTFS) refuses a broken one.
std::string_view HiddenNamePart(std::string_view target);

// Whether `name` is one a save's temporary beside `target` may have.
bool IsSaveTempNameOf(std::string_view name, std::string_view target);

class SaveTempName {
 public:
  // Enters a name beside `target` in the folder open as `folder`, which
  // must stay open while this lives. Everything that allocates happens
  // here, before any file has the name.
  SaveTempName(int folder, std::string_view target);
  // Removes the name unless it was renamed; errno is kept.
  ~SaveTempName();
  SaveTempName(const SaveTempName&) = delete;
  SaveTempName& operator=(const SaveTempName&) = delete;

  // Makes a new file under the name (read and write, close-on-exec,
  // `mode` as open(2) takes it): its descriptor, or -1 with errno;
  // ECANCELED once the process is ending.
  int Create(mode_t mode);
  // Gives the unnamed file open as `fd` (O_TMPFILE) the name; false with
  // errno, ECANCELED once the process is ending.
  bool Link(int fd);
  // Whether Link can name the unnamed file open as `fd`: an unprivileged
  // process names it through its descriptor's entry in /proc, which a
  // chroot or a mount namespace may lack. Any thread.
  static bool CanLink(int fd);
  // Renames the file over `target` in the same folder; false with errno
  // (ECANCELED once the process is ending: the file is gone then).
  bool RenameTo(const char* target);
  // Gives the file a second name, `target`, in the same folder, where it
  // is free: false with errno (EEXIST when taken, ECANCELED once the
  // process is ending). A file made whole under the hidden name appears
  // whole under the other; the hidden name goes with this object.
  bool LinkTo(const char* target);

 private:
  friend void RemoveSaveTempFilesForExit();
  friend class ExitList<SaveTempName>;

  int m_folder;
  std::string m_name;
  pid_t m_owner;
  bool m_exists = false;
  SaveTempName* m_prev = nullptr;
  SaveTempName* m_next = nullptr;
};

// Removes this process's save temporaries that have a name and refuses any
// later Create, Link or RenameTo: the process is ending. Allocates
// nothing and waits for no more than one file step of another thread;
// any thread.
void RemoveSaveTempFilesForExit();

}  // namespace platform
