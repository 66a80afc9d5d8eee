/*
 * Works out the Windows attributes and FILETIME stamps of a file from its statx result.
 * WindowsAttributes first asks DosAttributes, which only on a FAT or exFAT volume reads the stored
 * DOS bits with the FAT ioctl, through the caller's descriptor or one it opens and closes itself.
 * When that gives nothing, the attributes are derived from the mode and the name instead.
 * OnFatVolume remembers the last device per thread, so a run of calls on one volume costs one
 * statfs. The time helpers turn statx timestamps into FILETIME through FileTimeFromUnix.
 */
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr uint32_t kDosAttributeMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                       FILE_ATTRIBUTE_ARCHIVE;

// A scan stays on one volume, so remembering the last device answers almost
// every call without another statfs.
bool OnFatVolume(const struct statx& st, const std::string& path, int fd) {
  // Per thread, so concurrent scans need no lock; a failed statfs leaves it as it was, so the next
  // call asks again.
  thread_local struct {
    bool known = false;
    uint32_t major = 0, minor = 0;
    bool fat = false;
  } last;
  if (last.known && last.major == st.stx_dev_major && last.minor == st.stx_dev_minor)
    return last.fat;
  struct statfs fs;
  if ((fd >= 0 ? ::fstatfs(fd, &fs) : ::statfs(path.c_str(), &fs)) != 0) return false;
  last.known = true;
  last.major = st.stx_dev_major;
  last.minor = st.stx_dev_minor;
  last.fat = fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == EXFAT_SUPER_MAGIC;
  return last.fat;
}

bool DosAttributes(const std::string& path, const struct statx& st, int fd, uint32_t* out) {
  // Other kinds keep the derived attributes, and no device or FIFO is ever opened below.
  if (!S_ISREG(st.stx_mode) && !S_ISDIR(st.stx_mode)) return false;
  if (fd < 0 && path.empty()) return false;
  if (!OnFatVolume(st, path, fd)) return false;
  int own = -1;
  if (fd < 0) {
    // With O_NOFOLLOW a symbolic link fails to open, so it gets derived attributes rather than its
    // target's; O_NONBLOCK keeps the open from waiting.
    own = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) return false;
  }
  __u32 attrs = 0;
  const bool ok = ::ioctl(fd >= 0 ? fd : own, FAT_IOCTL_GET_ATTRIBUTES, &attrs) == 0;
  if (own >= 0) ::close(own);
  // Bits the ioctl reports outside the five DOS bits of the mask are dropped.
  if (ok) *out = attrs & kDosAttributeMask;
  return ok;
}

FILETIME FromStatx(const struct statx_timestamp& t) {
  return FileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

}  // namespace

uint32_t WindowsAttributes(const std::string& nativePath, std::string_view name,
                           const struct statx& st, int fd) {
  uint32_t attrs = 0;
  if (!DosAttributes(nativePath, st, fd, &attrs)) {
    if (S_ISDIR(st.stx_mode)) attrs |= FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISREG(st.stx_mode)) attrs |= FILE_ATTRIBUTE_ARCHIVE;
    // Only the owner's write bit counts: a regular file of mode 0444 gives 0x1 | 0x20 = 0x21.
    if ((st.stx_mode & S_IWUSR) == 0) attrs |= FILE_ATTRIBUTE_READONLY;
    // ".profile" is hidden, while "." and ".." are not; an empty name, as IsReadOnlyFile passes,
    // never is.
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
      attrs |= FILE_ATTRIBUTE_HIDDEN;
  }
  // No bit set, as for a socket the owner may write, outside FAT, gives 0x80.
  return attrs == 0 ? FILE_ATTRIBUTE_NORMAL : attrs;
}

bool IsReadOnlyFile(const std::string& nativePath) {
  struct statx st;
  if (!StatxPath(nativePath, &st, true)) return false;
  // The target of a final link is judged; with no name, only the write bit or a stored FAT bit can
  // make it read-only.
  return (WindowsAttributes(nativePath, {}, st) & FILE_ATTRIBUTE_READONLY) != 0;
}

bool StatxPath(const std::string& nativePath, struct statx* out, bool followLinks) {
  const int flags = AT_NO_AUTOMOUNT | (followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
  return ::statx(AT_FDCWD, nativePath.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, out) == 0;
}

FILETIME CreationTime(const struct statx& st) {
  // stx_mask tells whether the file system filled in the birth time; without the bit stx_btime is
  // not to be used.
  return (st.stx_mask & STATX_BTIME) != 0 ? FromStatx(st.stx_btime) : FromStatx(st.stx_mtime);
}

FILETIME WriteTime(const struct statx& st) { return FromStatx(st.stx_mtime); }

FILETIME AccessTime(const struct statx& st) { return FromStatx(st.stx_atime); }

}  // namespace platform
