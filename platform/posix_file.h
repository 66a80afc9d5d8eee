// The one wrapper over a POSIX file descriptor: close-on-exec, 64-bit
// offsets, EINTR retried, short reads and writes completed. Windows'
// exclusive sharing becomes an advisory flock. One thread at a time per
// object; distinct objects may be used from any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class PosixFile {
 public:
  PosixFile() = default;
  // Takes ownership of an open descriptor (or -1).
  explicit PosixFile(int fd) : m_fd(fd) {}
  ~PosixFile();
  PosixFile(PosixFile&& other) noexcept;
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Opens with open(2) flags plus O_CLOEXEC, closing any file held before.
  // The wide path goes through EncodeOsName. False on failure (see LastError).
  bool Open(std::wstring_view path, int flags, mode_t mode = 0644);
  bool OpenNative(const std::string& path, int flags, mode_t mode = 0644);
  // Opens for reading only when the name itself is a regular file. The kind
  // is checked before the open, so a final symbolic link is not followed, a
  // FIFO is not waited on and a device is not opened (opening a tape
  // rewinds it). On refusal LastError() is ELOOP for a symbolic link,
  // EISDIR for a folder, ENXIO for any other kind of file, and EAGAIN when
  // another file took the name while it was being opened.
  bool OpenRegular(std::wstring_view path);
  bool OpenRegularNative(const std::string& path);
  // Opens for reading the regular file `path` leads to, symbolic links
  // followed (a document may be reached through one). As in OpenRegular the
  // kind is checked before the open, which does not block, and again on the
  // open file. On refusal LastError() is EISDIR for a folder, ENXIO for any
  // other kind (its S_IFMT bits go to `*kind`, may be null), and EAGAIN
  // when another file took the name while it was being opened.
  bool OpenRegularFollowingLinks(std::wstring_view path, mode_t* kind = nullptr);
  // Told the path of every OpenRegular that opened a file, on the opening
  // thread; tests count with it which files a run read. Null: nobody. Set
  // only while no file is being opened.
  using OpenObserver = void (*)(const std::string& path);
  static OpenObserver SetOpenRegularObserver(OpenObserver observer);
  // Closes the descriptor; false when close(2) reported an error (the
  // descriptor is released all the same). True when nothing was open.
  bool Close();
  bool IsOpen() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  // Gives up ownership of the descriptor and returns it.
  int Release();

  // Reads until `count` bytes or end of file: the result is `count`, or less
  // only at end of file (0 there), or -1 on error.
  int64_t Read(void* buffer, size_t count);
  // Writes all `count` bytes: returns `count`, or -1 on error. `written`, when
  // given, receives the bytes that reached the file even when it fails.
  int64_t Write(const void* buffer, size_t count, size_t* written = nullptr);
  // Read() at an absolute offset, leaving the file position alone.
  int64_t PRead(void* buffer, size_t count, uint64_t offset);
  // New position, or -1.
  int64_t Seek(int64_t offset, int whence);
  int64_t Tell();
  // Size from fstat, or -1.
  int64_t Size();
  // fsync(2); false on failure.
  bool Sync();

  // Advisory whole-file locks (flock). Without `wait` they fail at once with
  // EWOULDBLOCK when another open file description holds a conflicting lock.
  bool LockShared(bool wait = false);
  bool LockExclusive(bool wait);
  bool Unlock();

  // errno of the last failed call on this object (0 before any failure).
  int LastError() const { return m_lastError; }

 private:
  bool OpenRegularChecked(const std::string& path, bool followLinks, mode_t* kind);
  bool Fail();
  bool Fail(int error);

  int m_fd = -1;
  int m_lastError = 0;
};

// True when the name itself is a regular file: a symbolic link is not
// followed, and nothing is opened to find out.
bool IsRegularFile(std::wstring_view path);

// Every descriptor the process opens and keeps goes through this. A
// standard descriptor closed at start (">&-") leaves 0, 1 or 2 free, and
// open(2) takes the lowest free number: what is then printed, or read from
// /dev/stdin, would reach a pipe, lock or file of the process's own.
// Returns `fd` when it is above 2 (or negative, errno kept); else a
// close-on-exec duplicate above 2, the original closed (-1 with errno when
// none could be made). Allocates nothing: exit handlers may call it.
int AboveStandardDescriptors(int fd);

// Saving the plain Unix way (atomic_save.cpp). The target's folder is
// opened once and every step works relative to it, so a folder renamed or
// swapped for a link meanwhile cannot send the file elsewhere. Links at
// the target are followed one by one: a link to an existing file has that
// file replaced and is kept, a dangling link is written through (its
// target made), as cp does; a loop is refused with ELOOP. A link in a
// sticky folder anyone may write is followed only when its owner is the
// caller or the folder's owner, else refused with EACCES, as the kernel's
// protected-symlinks rule has it whatever the machine's setting. Any thread.

// Saves a regular file so that a failure leaves the previous one as it
// was: `writer` fills a new file in the target's folder that has no name
// (O_TMPFILE; where the file system cannot, or it could not be named for
// want of /proc, a hidden named one, which a signal or exit() removes:
// SaveTempName). A new file is made as open(2) makes it, 0666 less the
// umask (or what the folder's default ACL gives); a replacement gets the
// old file's owner and group (or the group alone, or neither, as far as
// the process may), access ACL and mode, each set only where it differs;
// a file system without them keeps what it gave. An old ACL this process
// cannot read leaves the mode without its group bits, which may be the
// ACL's mask: nobody gains. The file
// is fsynced, named and renamed over the target; the folder is fsynced
// last. Refused with EISDIR for a folder, ENXIO for any other file that
// is not a regular one (a FIFO, a device, a link to a descriptor), EACCES
// for a read-only file (IsReadOnlyFile), before the writer runs.
// False when the writer returns false or any step fails; errno tells the
// first error (the file's LastError() when the writer gave up).
bool SaveFileAtomically(const std::wstring& path,
                        const std::function<bool(PosixFile&)>& writer);

// How WriteOutputFile's writer reaches the output.
enum class OutputWay {
  kReplace,  // a new file that replaces the target when complete: the writer may go back over it
  kDirect,   // the output itself (FIFO, device, descriptor): what is written is gone
};

// Writes an output (an export, a printout) at `path`. A name that is
// nothing yet or a regular file is saved as SaveFileAtomically saves it.
// One that exists and is not a regular file (a FIFO, a device) is opened
// and written into directly, never replaced: a FIFO waits for its reader.
// A path that leads to one of this process's own descriptors, however
// spelled (/dev/stdout, /dev//fd/./N, /proc/thread-self/fd/N, a link to
// one; EBADF when it is not open), is written through a copy of the
// descriptor, as cat writes: a regular file behind it is written at the
// position shared with the caller. It is known by the folder of
// descriptors in /proc the path leads to, or without /proc by the name,
// "//" and "/./" read as "/". A folder is refused with EISDIR, a
// socket's name (which cannot be opened) with ENXIO. False with errno as
// SaveFileAtomically.
bool WriteOutputFile(const std::wstring& path,
                     const std::function<bool(PosixFile&, OutputWay)>& writer);

// Where SaveFileAtomically would put the file of the native `path`: the
// folder that holds the name, open as a path (O_PATH), and the name,
// found as the save finds them (links followed one by one, a dangling one
// to the file the save would make, the sticky folders' rule kept).
// `folderPath` spells the folder for people, resolved where it can be.
struct SavePlace {
  PosixFile folder;
  std::string folderPath;
  std::string name;
};
// False with errno where the save would refuse the path before writing
// (as SaveFileAtomically: EISDIR, ENXIO, ELOOP, EACCES, or why the folder
// could not be reached).
bool FindSavePlace(const std::string& path, SavePlace* place);

// Whether SaveFileAtomically could begin at `path`, links followed as the
// save follows them: the name is nothing yet or a regular file that is
// not read-only, this process may make the new file in its folder, and
// in a sticky folder may rename over the file (owns it or the folder, or
// has CAP_FOWNER; else EPERM, as the rename would fail). Nothing is
// written. False with errno set as the save would refuse, else with what
// the folder's access check gave. Lets a long job refuse before it
// starts.
bool CanBeginAtomicSave(const std::wstring& path);

}  // namespace platform
