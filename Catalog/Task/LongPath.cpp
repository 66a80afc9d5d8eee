/*
 * Opens directories whose paths may be longer than the kernel accepts in one call. OpenDirectory
 * first tries a plain open and only on ENAMETOOLONG walks the path in pieces of at most PATH_MAX/2
 * bytes, cut at "/". Each piece but the last is opened with O_PATH from the previous descriptor.
 * ShortFilePath shortens a long file path to its name below /proc/<pid>/fd/<n>.
 */
#include "Catalog/Task/LongPath.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace hdx::MakeCatalog {
namespace {

// O_NOFOLLOW refuses a symbolic link as the last part; O_DIRECTORY refuses anything but a
// directory.
constexpr int kLastFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Well below PATH_MAX, so every segment resolves in one call.
constexpr size_t kSegment = PATH_MAX / 2;

// Opens `path` from `at` in segments cut at "/".
int OpenInSegments(int at, const std::string& path) {
  int fd = at;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.size();
    if (end - start > kSegment) {
      // With PATH_MAX 4096, kSegment is 2048, so a piece ends at the last "/" at or before
      // start+2048.
      end = path.rfind('/', start + kSegment);
      // A single name longer than kSegment, or a "/" right at `start`, cannot be cut.
      if (end == std::string::npos || end <= start) {
        if (fd != at) close(fd);
        errno = ENAMETOOLONG;
        return -1;
      }
    }
    const std::string segment = path.substr(start, end - start);
    // Trailing slashes alone do not make another piece, so "a/b/" ends at "b".
    const bool last = end >= path.size() || path.find_first_not_of('/', end) == std::string::npos;
    const int next = platform::AboveStandardDescriptors(
        openat(fd, segment.c_str(), last ? kLastFlags : (O_PATH | O_DIRECTORY | O_CLOEXEC)));
    // Saved before close, which may change errno.
    const int error = errno;
    // Only one intermediate descriptor is held at a time; `at` stays the caller's to close.
    if (fd != at) close(fd);
    if (next < 0) {
      errno = error;
      return -1;
    }
    fd = next;
    if (last) return fd;
    start = end + 1;
  }
  return fd;
}

}  // namespace

std::string ShortFilePath(const std::string& path, platform::PosixFile* folder) {
  const size_t slash = path.rfind('/');
  // Short paths, and files directly below "/", are used as they are.
  if (path.size() < kSegment || slash == std::string::npos || slash == 0) return path;
  *folder = platform::PosixFile(OpenDirectory(path.substr(0, slash)));
  if (!folder->IsOpen()) return path;
  // By process id rather than "self": the programs a module starts with
  // the path reach the folder through this process too.
  return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(folder->fd()) + path.substr(slash);
}

int OpenDirectory(const std::string& path) {
  const int fd = platform::AboveStandardDescriptors(open(path.c_str(), kLastFlags));
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  // An absolute path starts from an open "/" with its leading slash dropped; a relative one starts
  // from the working directory.
  if (!path.empty() && path[0] == '/') {
    const int root = platform::AboveStandardDescriptors(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root < 0) return -1;
    const int result = OpenInSegments(root, path.substr(1));
    const int error = errno;
    close(root);
    errno = error;
    return result;
  }
  return OpenInSegments(AT_FDCWD, path);
}

}  // namespace hdx::MakeCatalog
