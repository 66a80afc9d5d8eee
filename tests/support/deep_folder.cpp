/*
 * Builds, writes into and removes a chain of long-named folders below a base, each step opened
 * relative to the previous level's descriptor so no call takes the full path. The constructor
 * creates the levels, Write walks them again to reach the bottom, and the destructor empties the
 * top level recursively and removes it.
 */
#include "support/deep_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/codepage.h"

namespace hdxtest {
namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empties the folder open as `fd` and closes it.
void Empty(int fd) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  // Names are gathered before any is removed, so unlinking does not disturb the readdir pass.
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    // unlinkat without AT_REMOVEDIR fails on a folder, so a failure here is taken as a subfolder:
    // it is emptied through its own descriptor, then removed.
    if (unlinkat(dirfd(dir), name.c_str(), 0) == 0) continue;
    const int sub = openat(dirfd(dir), name.c_str(), kDirFlags);
    if (sub >= 0) Empty(sub);
    unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
  }
  closedir(dir);
}

}  // namespace

DeepFolder::DeepFolder(const std::string& base, int levels) : m_base(base), m_levels(levels) {
  int fd = open(base.c_str(), kDirFlags);
  for (int i = 0; i < levels && fd >= 0; ++i) {
    mkdirat(fd, Name(i).c_str(), 0755);
    const int next = openat(fd, Name(i).c_str(), kDirFlags);
    close(fd);
    fd = next;
  }
  m_made = fd >= 0;
  if (fd >= 0) close(fd);
}

DeepFolder::~DeepFolder() {
  const int base = open(m_base.c_str(), kDirFlags);
  if (base < 0) return;
  const int top = openat(base, Name(0).c_str(), kDirFlags);
  if (top >= 0) Empty(top);
  unlinkat(base, Name(0).c_str(), AT_REMOVEDIR);
  close(base);
}

bool DeepFolder::Write(const std::string& name, const std::string& bytes) {
  int fd = open(m_base.c_str(), kDirFlags);
  for (int i = 0; i < m_levels && fd >= 0; ++i) {
    const int next = openat(fd, Name(i).c_str(), kDirFlags);
    close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  const int file = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  close(fd);
  if (file < 0) return false;
  const bool written = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(file) == 0 && written;
}

std::wstring DeepFolder::CatalogPath() const {
  std::wstring path;
  for (int i = 0; i < m_levels; ++i) path += platform::DecodeOsName(Name(i)) + L"/";
  return path;
}

// Each name is 199 copies of one letter plus "d", 200 bytes; level 0 is all "a", and level 27
// repeats level 1's "b".
std::string DeepFolder::Name(int level) { return std::string(199, static_cast<char>('a' + level % 26)) + "d"; }

}  // namespace hdxtest
