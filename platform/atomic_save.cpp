// SaveFileAtomically, WriteOutputFile and CanBeginAtomicSave (posix_file.h).
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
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
  std::string name;
  PosixFile node;  // the name itself, open as a path, not followed; closed when the name is free
  struct stat st {};  // of `node`
  bool descriptor = false;  // a link in /proc to an open file, as /dev/stdout leads to
};

int OpenPath(int at, const char* path, int flags) { return ::openat(at, path, O_PATH | O_CLOEXEC | flags); }

// Follows `path` to the name a save makes or replaces, each link read and
// its text looked up relative to the folder that holds it.
bool FindTarget(const std::string& path, Target* target) {
  std::string rest = path;
  PosixFile at;  // the folder of the last link; closed: the working folder
  for (int links = 0;; ++links) {
    const size_t slash = rest.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : rest.substr(0, slash);
    target->name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    if (target->name.empty()) {
      errno = EISDIR;
      return false;
    }
    target->folder = PosixFile(OpenPath(at.IsOpen() ? at.fd() : AT_FDCWD, folder.c_str(), O_DIRECTORY));
    if (!target->folder.IsOpen()) return false;
    target->node.Close();
    target->node = PosixFile(OpenPath(target->folder.fd(), target->name.c_str(), O_NOFOLLOW));
    if (!target->node.IsOpen()) return errno == ENOENT;
    if (::fstat(target->node.fd(), &target->st) != 0) return false;
    if (!S_ISLNK(target->st.st_mode)) return true;
    struct statfs fs;
    if (::fstatfs(target->folder.fd(), &fs) != 0) return false;
    if (fs.f_type == PROC_SUPER_MAGIC) {
      target->descriptor = true;
      return true;
    }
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

// The access ACL of the file open as `node`, as the kernel stores it;
// empty when it has none or it cannot be read. Read through the
// descriptor's entry in /proc: fgetxattr takes no O_PATH descriptor.
std::string AccessAcl(int node) {
  char self[32];
  ::snprintf(self, sizeof self, "/proc/self/fd/%d", node);
  std::string acl;
  for (;;) {
    const ssize_t size = ::getxattr(self, kAccessAcl, nullptr, 0);
    if (size <= 0) return std::string();
    acl.resize(static_cast<size_t>(size));
    const ssize_t got = ::getxattr(self, kAccessAcl, acl.data(), acl.size());
    if (got >= 0) {
      acl.resize(static_cast<size_t>(got));
      return acl;
    }
    if (errno != ERANGE) return std::string();  // ERANGE: it grew meanwhile
  }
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

// Gives the new file the replaced file's owner and group, or the group
// alone, or neither, as far as the process may.
bool KeepOwner(int fd, const struct stat& old) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  if (errno != EPERM && errno != EINVAL) return false;
  if (now.st_gid == old.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return true;
  return errno == EPERM || errno == EINVAL;
}

// Owner and group first: changing them clears the set-id bits. The mode
// last: with an ACL, chmod sets its mask from the group bits, which are
// the old mask.
bool KeepAttributes(int fd, const struct stat& old, const std::string& acl) {
  if (!KeepOwner(fd, old)) return false;
  mode_t mode = old.st_mode & 07777;
  if (acl.empty()) {
    // The folder's default ACL may have given the new file one.
    if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != EOPNOTSUPP) return false;
  } else if (::fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) != 0) {
    // The group bits of a file with an ACL are its mask: without the ACL
    // the owning group keeps what the ACL gave it, no more.
    const int group = OwningGroupBits(acl);
    if (group >= 0) mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | static_cast<mode_t>(group << 3);
  }
  return ::fchmod(fd, mode) == 0;
}

void SyncFolder(int folder) {
  // The folder is open as a path; fsync needs it open for reading. Some
  // file systems refuse fsync on folders; the rename stands regardless.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool SaveInto(const Target& target, const std::function<bool(PosixFile&)>& writer) {
  const bool replacing = target.node.IsOpen();
  std::string acl;
  if (replacing) {
    // Windows cannot overwrite a read-only file, and neither do we, even
    // as root: the user marked it to be kept.
    if (IsReadOnly(target.node.fd())) {
      errno = EACCES;
      return false;
    }
    acl = AccessAcl(target.node.fd());
  }
  // A replacement stays private until it has the old file's mode.
  const mode_t mode = replacing ? 0600 : 0666;
  SaveTempName temp(target.folder.fd(), target.name);
  PosixFile file(::openat(target.folder.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  const bool unnamed = file.IsOpen();
  if (!unnamed) {
    // The file system has no unnamed files.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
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
  if (replacing && !KeepAttributes(file.fd(), target.st, acl)) return false;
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

// Writes into the output itself: a FIFO, a device, or what a descriptor
// link leads to.
bool WriteInto(const Target& target, const std::function<bool(PosixFile&, OutputWay)>& writer) {
  struct stat st = target.st;
  if (target.descriptor && ::fstatat(target.folder.fd(), target.name.c_str(), &st, 0) != 0) return false;
  // open(2) refuses a socket with ENXIO.
  if (S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode)) {
    errno = KindError(st.st_mode);
    return false;
  }
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (target.descriptor ? 0 : O_NOFOLLOW);
  int fd;
  do {
    fd = ::openat(target.folder.fd(), target.name.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  PosixFile file(fd);
  struct stat opened;
  if (::fstat(fd, &opened) != 0) return false;
  if (S_ISREG(opened.st_mode)) {
    // Another file took the name meanwhile: it is not written over.
    if (!target.descriptor) {
      errno = EAGAIN;
      return false;
    }
    // A file reached through a descriptor goes on after what the
    // descriptor wrote, as the shell's ">" and ">>" left it.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status | O_APPEND) != 0) return false;
  }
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

}  // namespace

bool SaveFileAtomically(const std::wstring& path, const std::function<bool(PosixFile&)>& writer) {
  Target target;
  if (!FindTarget(EncodeOsName(path), &target)) return false;
  if (target.node.IsOpen() && !S_ISREG(target.st.st_mode)) {
    errno = KindError(target.st.st_mode);
    return false;
  }
  return SaveInto(target, writer);
}

bool WriteOutputFile(const std::wstring& path, const std::function<bool(PosixFile&, OutputWay)>& writer) {
  Target target;
  if (!FindTarget(EncodeOsName(path), &target)) return false;
  if (target.node.IsOpen() && !S_ISREG(target.st.st_mode)) return WriteInto(target, writer);
  return SaveInto(target, [&writer](PosixFile& file) { return writer(file, OutputWay::kReplace); });
}

bool CanBeginAtomicSave(const std::wstring& path) {
  Target target;
  if (!FindTarget(EncodeOsName(path), &target)) return false;
  if (target.node.IsOpen()) {
    if (!S_ISREG(target.st.st_mode)) {
      errno = KindError(target.st.st_mode);
      return false;
    }
    if (IsReadOnly(target.node.fd())) {
      errno = EACCES;
      return false;
    }
  }
  // The new file is made in the folder: the effective ids count, and a
  // read-only mount refuses even root.
  return ::faccessat(target.folder.fd(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace platform
