/*
 * Reads one directory at a time with raw getdents64 calls into a 64 KiB buffer shared by every
 * folder, skipping "." and "..", and looks at entries with statx through the open folder's
 * descriptor. The first Open that can read its folder's device records that device and whether the
 * volume is FAT, and later Opens reuse both until Reset. Enters compares an entry's device with
 * the recorded one. Open clears the buffer cursor and error state, so Next, Stat and Searchable
 * apply to the folder last opened.
 */
#include "Catalog/Task/FolderLister.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "Catalog/Task/LongPath.h"
#include "platform/file_attributes.h"

namespace hdx::MakeCatalog {
namespace {

// Without following or automounting, a link or mount point is looked at as itself.
constexpr unsigned kStatxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

bool OnFatVolume(int fd) {
  struct statfs fs;
  return fstatfs(fd, &fs) == 0 && (fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == EXFAT_SUPER_MAGIC);
}

}  // namespace

// One buffer for every folder, so walking many folders allocates nothing more.
FolderLister::FolderLister() : m_buffer(64 * 1024) {}

bool FolderLister::Open(const std::string& native) {
  // Closed first, so a failed Open leaves no folder open and Next returns null.
  m_dir.Close();
  m_pos = m_end = 0;
  m_failed = false;
  m_error = 0;
  const int fd = OpenDirectory(native);
  if (fd < 0) {
    m_error = errno;
    return false;
  }
  m_dir = platform::PosixFile(fd);
  // If the device cannot be read, Enters accepts every entry and the next Open tries again.
  if (!m_deviceKnown) {
    struct statx st;
    if (statx(m_dir.fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &st) == 0) {
      m_major = st.stx_dev_major;
      m_minor = st.stx_dev_minor;
      m_deviceKnown = true;
    }
    m_fat = OnFatVolume(m_dir.fd());
  }
  return true;
}

const char* FolderLister::Next() {
  if (!m_dir.IsOpen()) return nullptr;
  for (;;) {
    if (m_pos >= m_end) {
      // Large blocks: one call brings many entries.
      const long n = syscall(SYS_getdents64, m_dir.fd(), m_buffer.data(), m_buffer.size());
      // Zero is the end of the directory; a negative count is a read error with errno set.
      if (n <= 0) {
        m_failed = n < 0;
        if (m_failed) m_error = errno;
        return nullptr;
      }
      m_pos = 0;
      m_end = static_cast<size_t>(n);
    }
    // Records are packed and each is d_reclen bytes long, so the next one starts where this one
    // ends.
    const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer.data() + m_pos);
    m_pos += entry->d_reclen;
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    return name;
  }
}

bool FolderLister::Stat(const char* name, struct statx* out) const {
  return m_dir.IsOpen() && statx(m_dir.fd(), name, kStatxFlags, kStatxMask, out) == 0;
}

bool FolderLister::Searchable() const {
  struct statx st;
  // Looking at "." through the descriptor needs search permission, the same right every Stat of an
  // entry needs.
  return m_dir.IsOpen() && statx(m_dir.fd(), ".", kStatxFlags, STATX_TYPE, &st) == 0;
}

uint32_t FolderLister::Attributes(const std::string& native, const char* name, const struct statx& st) {
  // Only on a FAT volume do the attributes need the entry's full path.
  m_path.clear();
  // Stays empty off FAT; `native` ends with "/", so the append yields the full path.
  if (m_fat) m_path.append(native).append(name);
  return platform::WindowsAttributes(m_path, name, st);
}

bool FolderLister::Enters(const struct statx& st) const {
  return !m_deviceKnown || (st.stx_dev_major == m_major && st.stx_dev_minor == m_minor);
}

void FolderLister::Reset() {
  m_dir.Close();
  // The next Open records the new root's device and volume type.
  m_deviceKnown = false;
  m_fat = false;
}

}  // namespace hdx::MakeCatalog
