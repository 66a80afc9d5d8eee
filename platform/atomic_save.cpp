// SaveFileAtomically, WriteOutputFile and CanBeginAtomicSave (posix_file.h).
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "platform/posix_file.h"
#include "platform/save_temp_files.h"

namespace platform {
namespace {

// As many as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;
constexpr char kAccessAcl[] = "system.posix_acl_access";

// Where a save lands: the folder that holds the name, open as a path, and
// what the name is now.
struct Target {
  PosixFile folder;
  std::string folderText;  // the folder as the path and its links spell it
  std::string name;
  PosixFile node;  // the name itself, open as a path, not followed; closed when the name is free
  struct stat st {};  // of `node`
  int descriptor = -1;  // the process's own descriptor the path names, as /dev/stdout names 1
};

int OpenPath(int at, const char* path, int flags) {
  return AboveStandardDescriptors(::openat(at, path, O_PATH | O_CLOEXEC | flags));
}

// A decimal descriptor number as /proc spells one, or -1.
int DescriptorNumber(std::string_view name) {
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string_view::npos ||
      (name.size() > 1 && name[0] == '0'))
    return -1;
  int fd = 0;
  for (const char digit : name) fd = fd * 10 + (digit - '0');
  return fd;
}

// The descriptor of this process that `path` names as the shell reads
// such names (/dev/stdout, /dev/fd/N, /proc/self/fd/N), "//" and "/./"
// taken as "/", or -1. For want of /proc only: where it is there, what
// the path leads to tells (DescriptorFolders).
int DescriptorNamed(std::string_view path) {
  std::string name(path);
  for (size_t at; (at = name.find("//")) != std::string::npos;) name.erase(at, 1);
  for (size_t at; (at = name.find("/./")) != std::string::npos;) name.erase(at, 2);
  constexpr std::string_view kStandard[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
  for (int fd = 0; fd < 3; ++fd) {
    if (name == kStandard[fd]) return fd;
  }
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    if (std::string_view(name).substr(0, folder.size()) == folder) return DescriptorNumber(name.substr(folder.size()));
  }
  return -1;
}

// This process's folders of descriptors in /proc: /proc/self/fd and the
// calling thread's /proc/thread-self/fd, held open while a path is
// followed so that a folder it leads to is known by device and inode.
class DescriptorFolders {
 public:
  DescriptorFolders() {
    for (size_t i = 0; i < std::size(kPaths); ++i) {
      m_folders[i] = PosixFile(OpenPath(AT_FDCWD, kPaths[i], O_DIRECTORY));
      if (m_folders[i].IsOpen() && ::fstat(m_folders[i].fd(), &m_st[i]) != 0) m_folders[i].Close();
    }
  }
  // False without /proc, as in a chroot or a mount namespace without it.
  bool Present() const { return m_folders[0].IsOpen() || m_folders[1].IsOpen(); }
  bool Holds(int folder) const {
    struct stat st;
    if (::fstat(folder, &st) != 0) return false;
    for (size_t i = 0; i < std::size(kPaths); ++i) {
      if (m_folders[i].IsOpen() && st.st_dev == m_st[i].st_dev && st.st_ino == m_st[i].st_ino) return true;
    }
    return false;
  }

 private:
  static constexpr const char* kPaths[] = {"/proc/self/fd", "/proc/thread-self/fd"};
  PosixFile m_folders[std::size(kPaths)];
  struct stat m_st[std::size(kPaths)] {};
};

// The kernel's rule for links in sticky folders anyone may write (/tmp),
// applied whatever this machine's fs.protected_symlinks says: such a link
// is followed only when the caller or the folder's owner made it, so no
// other user can send the save to a file of the caller's.
bool MayFollow(int folder, const struct stat& link) {
  struct stat st;
  if (::fstat(folder, &st) != 0) return false;
  constexpr mode_t kOpenSticky = S_ISVTX | S_IWOTH;
  if ((st.st_mode & kOpenSticky) != kOpenSticky || link.st_uid == ::geteuid() || link.st_uid == st.st_uid) return true;
  errno = EACCES;
  return false;
}

// Whether the calling thread has CAP_FOWNER in effect: the kernel asks
// for it, not for uid 0, and root may have given it up.
bool HoldsFowner() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// The kernel's rule for renaming over a name in a sticky folder: only the
// file's owner, the folder's owner or a holder of CAP_FOWNER may.
bool MayReplace(int folder, const struct stat& file) {
  struct stat st;
  if (::fstat(folder, &st) != 0) return false;
  const uid_t me = ::geteuid();
  if ((st.st_mode & S_ISVTX) == 0 || file.st_uid == me || st.st_uid == me || HoldsFowner()) return true;
  errno = EPERM;
  return false;
}

// Follows `path` to the name a save makes or replaces, each link read and
// its text looked up relative to the folder that holds it; or to the
// process's descriptor that the path or a link leads to.
bool FindTarget(const std::string& path, Target* target) {
  const DescriptorFolders descriptors;
  std::string rest = path;
  PosixFile at;  // the folder of the last link; closed: the working folder
  for (int links = 0;; ++links) {
    if (!descriptors.Present()) {
      target->descriptor = DescriptorNamed(rest);
      if (target->descriptor >= 0) {
        target->node.Close();
        return true;
      }
    }
    const size_t slash = rest.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : rest.substr(0, slash);
    target->name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    // A link's text is read from the folder that holds the link.
    target->folderText = !at.IsOpen() || folder[0] == '/' ? folder : target->folderText + "/" + folder;
    if (target->name.empty()) {
      errno = EISDIR;
      return false;
    }
    target->folder = PosixFile(OpenPath(at.IsOpen() ? at.fd() : AT_FDCWD, folder.c_str(), O_DIRECTORY));
    if (!target->folder.IsOpen()) return false;
    // Its entries are links the kernel follows to the open file itself,
    // whose text ("pipe:[5]", a replaced file's old name) is no path.
    if (descriptors.Holds(target->folder.fd())) {
      target->descriptor = DescriptorNumber(target->name);
      if (target->descriptor >= 0) {
        target->node.Close();
        return true;
      }
    }
    target->node.Close();
    target->node = PosixFile(OpenPath(target->folder.fd(), target->name.c_str(), O_NOFOLLOW));
    if (!target->node.IsOpen()) return errno == ENOENT;
    if (::fstat(target->node.fd(), &target->st) != 0) return false;
    if (!S_ISLNK(target->st.st_mode)) return true;
    if (!MayFollow(target->folder.fd(), target->st)) return false;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    char text[PATH_MAX];
    const ssize_t length = ::readlinkat(target->node.fd(), "", text, sizeof text);
    if (length < 0) return false;
    if (static_cast<size_t>(length) == sizeof text) {
      errno = ENAMETOOLONG;
      return false;
    }
    rest.assign(text, static_cast<size_t>(length));
    at = std::move(target->folder);
  }
}

int KindError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENXIO; }

// The one rule of read-only files (WindowsAttributes), on the open name.
bool IsReadOnly(int node) {
  struct statx st;
  if (::statx(node, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &st) != 0) return false;
  return (WindowsAttributes(std::string(), {}, st, node) & FILE_ATTRIBUTE_READONLY) != 0;
}

// The access ACL of the file open as `fd`, as the kernel stores it; empty
// when it has none. False when it cannot be read.
bool ReadAccessAcl(int fd, std::string* acl) {
  for (;;) {
    acl->clear();
    const ssize_t size = ::fgetxattr(fd, kAccessAcl, nullptr, 0);
    if (size < 0) return errno == ENODATA || errno == EOPNOTSUPP;
    acl->resize(static_cast<size_t>(size));
    const ssize_t got = ::fgetxattr(fd, kAccessAcl, acl->data(), acl->size());
    if (got >= 0) {
      acl->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
}

// The access ACL of the file a save replaces, read through a descriptor of
// it: fgetxattr takes no O_PATH one. A file this process may not read it
// may still write (its owner may, or the save refuses it as read-only);
// opening it so writes nothing. False when neither open is allowed or
// another file took the name.
bool OldAccessAcl(const Target& target, std::string* acl) {
  for (const int access : {O_RDONLY, O_WRONLY}) {
    PosixFile file(AboveStandardDescriptors(
        ::openat(target.folder.fd(), target.name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)));
    if (!file.IsOpen()) {
      if (errno == EACCES) continue;
      return false;
    }
    struct stat st;
    return ::fstat(file.fd(), &st) == 0 && st.st_dev == target.st.st_dev && st.st_ino == target.st.st_ino &&
           ReadAccessAcl(file.fd(), acl);
  }
  return false;
}

// The owning group's permissions in a stored ACL (a 4-byte version, then
// 8-byte entries: tag, permissions, id; little-endian); -1 when absent.
int OwningGroupBits(const std::string& acl) {
  constexpr unsigned kGroupObj = 0x04;
  for (size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(acl[at + i])); };
    if ((byte(0) | byte(1) << 8) == kGroupObj) return static_cast<int>(byte(2) & 7);
  }
  return -1;
}

// A file system without owners or modes (fusefat answers ENOSYS), or one
// that refuses them (vfat, EPERM): the file keeps what it was given, as
// cp -p leaves it. The new file is this process's own, so EPERM from a
// change of its mode can only be the file system's.
bool HasNoSuchAttribute(int error) { return error == ENOSYS || error == EOPNOTSUPP || error == EPERM; }

// Gives the new file the replaced file's owner and group, or the group
// alone, or neither, as far as the process may.
bool KeepOwner(int fd, const struct stat& old) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  if (errno != EINVAL && !HasNoSuchAttribute(errno)) return false;
  if (now.st_gid == old.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return true;
  return errno == EINVAL || HasNoSuchAttribute(errno);
}

// Sets only what differs from the replaced file. Owner and group first:
// changing them clears the set-id bits. The mode last: with an ACL, chmod
// sets its mask from the group bits, which are the old mask. `acl` is
// null when the old ACL could not be read.
bool KeepAttributes(int fd, const struct stat& old, const std::string* acl) {
  if (!KeepOwner(fd, old)) return false;
  mode_t mode = old.st_mode & 07777;
  std::string now;
  if (acl == nullptr) {
    // The group bits may be an ACL's mask, more than the owning group had.
    mode &= ~static_cast<mode_t>(S_IRWXG);
  } else if (!ReadAccessAcl(fd, &now) || *acl != now) {
    if (acl->empty()) {
      // The folder's default ACL gave the new file one.
      if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && !HasNoSuchAttribute(errno)) return false;
    } else if (::fsetxattr(fd, kAccessAcl, acl->data(), acl->size(), 0) != 0) {
      // The group bits of a file with an ACL are its mask: without the ACL
      // the owning group keeps what the ACL gave it, no more.
      const int group = OwningGroupBits(*acl);
      if (group >= 0) mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | static_cast<mode_t>(group << 3);
    }
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if ((st.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0) return true;
  return HasNoSuchAttribute(errno);
}

void SyncFolder(int folder) {
  // The folder is open as a path; fsync needs it open for reading. Some
  // file systems refuse fsync on folders; the rename stands regardless.
  const int fd = AboveStandardDescriptors(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool SaveInto(const Target& target, const std::function<bool(PosixFile&)>& writer) {
  const bool replacing = target.node.IsOpen();
  std::string acl;
  bool aclRead = false;
  if (replacing) {
    // Windows cannot overwrite a read-only file, and neither do we, even
    // as root: the user marked it to be kept.
    if (IsReadOnly(target.node.fd())) {
      errno = EACCES;
      return false;
    }
    aclRead = OldAccessAcl(target, &acl);
  }
  // A replacement stays private until it has the old file's mode.
  const mode_t mode = replacing ? 0600 : 0666;
  SaveTempName temp(target.folder.fd(), target.name);
  PosixFile file(AboveStandardDescriptors(::openat(target.folder.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode)));
  bool unnamed = file.IsOpen();
  // The file system has no unnamed files.
  if (!unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  if (unnamed && !SaveTempName::CanLink(file.fd())) {
    // Without /proc it could not be given a name when complete.
    file.Close();
    unnamed = false;
  }
  if (!unnamed) {
    file = PosixFile(temp.Create(mode));
    if (!file.IsOpen()) return false;
  }

  errno = 0;
  if (!writer(file)) {
    errno = file.LastError();
    return false;
  }
  if (!file.IsOpen()) {
    errno = EBADF;
    return false;
  }
  if (replacing && !KeepAttributes(file.fd(), target.st, aclRead ? &acl : nullptr)) return false;
  if (!file.Sync()) {
    errno = file.LastError();
    return false;
  }
  if (unnamed && !temp.Link(file.fd())) return false;
  if (!file.Close()) {
    errno = file.LastError();
    return false;
  }
  if (!temp.RenameTo(target.name.c_str())) return false;
  SyncFolder(target.folder.fd());
  return true;
}

bool WriteDirect(PosixFile& file, const std::function<bool(PosixFile&, OutputWay)>& writer) {
  errno = 0;
  if (!writer(file, OutputWay::kDirect)) {
    errno = file.LastError();
    return false;
  }
  if (!file.Close()) {
    errno = file.LastError();
    return false;
  }
  return true;
}

// Writes into the output itself: a FIFO or a device.
bool WriteInto(const Target& target, const std::function<bool(PosixFile&, OutputWay)>& writer) {
  // open(2) refuses a socket with ENXIO.
  if (S_ISDIR(target.st.st_mode) || S_ISSOCK(target.st.st_mode)) {
    errno = KindError(target.st.st_mode);
    return false;
  }
  int fd;
  do {
    fd = ::openat(target.folder.fd(), target.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  fd = AboveStandardDescriptors(fd);
  if (fd < 0) return false;
  PosixFile file(fd);
  struct stat opened;
  if (::fstat(fd, &opened) != 0) return false;
  // Another file took the name meanwhile: it is not written over.
  if (S_ISREG(opened.st_mode)) {
    errno = EAGAIN;
    return false;
  }
  return WriteDirect(file, writer);
}

// Writes into the process's own descriptor through a copy of it, as cat
// writes into its standard output: the position is shared, so a regular
// file behind it goes on where the caller left it, and the caller's next
// write follows the output.
bool WriteIntoDescriptor(int descriptor, const std::function<bool(PosixFile&, OutputWay)>& writer) {
  PosixFile file(::fcntl(descriptor, F_DUPFD_CLOEXEC, 3));
  if (!file.IsOpen()) return false;
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return WriteDirect(file, writer);
}

// The target of a save, which only a new name or a regular file may be.
bool FindSaveTarget(const std::string& path, Target* target) {
  if (!FindTarget(path, target)) return false;
  if (target->descriptor >= 0) {
    errno = ENXIO;
    return false;
  }
  if (target->node.IsOpen() && !S_ISREG(target->st.st_mode)) {
    errno = KindError(target->st.st_mode);
    return false;
  }
  return true;
}

}  // namespace

bool SaveFileAtomically(const std::wstring& path, const std::function<bool(PosixFile&)>& writer) {
  Target target;
  return FindSaveTarget(EncodeOsName(path), &target) && SaveInto(target, writer);
}

bool WriteOutputFile(const std::wstring& path, const std::function<bool(PosixFile&, OutputWay)>& writer) {
  Target target;
  if (!FindTarget(EncodeOsName(path), &target)) return false;
  if (target.descriptor >= 0) return WriteIntoDescriptor(target.descriptor, writer);
  if (target.node.IsOpen() && !S_ISREG(target.st.st_mode)) return WriteInto(target, writer);
  return SaveInto(target, [&writer](PosixFile& file) { return writer(file, OutputWay::kReplace); });
}

bool FindSavePlace(const std::string& path, SavePlace* place) {
  Target target;
  if (!FindSaveTarget(path, &target)) return false;
  char* real = ::realpath(target.folderText.c_str(), nullptr);
  place->folderPath = real ? real : target.folderText;
  ::free(real);
  place->folder = std::move(target.folder);
  place->name = std::move(target.name);
  return true;
}

bool CanBeginAtomicSave(const std::wstring& path) {
  Target target;
  if (!FindSaveTarget(EncodeOsName(path), &target)) return false;
  if (target.node.IsOpen() && IsReadOnly(target.node.fd())) {
    errno = EACCES;
    return false;
  }
  // The new file is made in the folder: the effective ids count, and a
  // read-only mount refuses even root.
  if (::faccessat(target.folder.fd(), ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
  return !target.node.IsOpen() || MayReplace(target.folder.fd(), target.st);
}

}  // namespace platform
