// Lets mode bits bite for a test that runs as root: root may read and enter
// any folder, so a folder made unreadable reads like any other.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace hdxtest {

// Drops the overrides from this thread's effective set (threads it starts
// inherit that) while it lives. A no-op for other users, for whom the bits
// bite anyway.
class ScopedNoDacOverride {
 public:
  ScopedNoDacOverride() {
    if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
    __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
    dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_dropped = syscall(SYS_capset, &m_header, dropped) == 0;
  }
  ~ScopedNoDacOverride() {
    if (m_dropped) syscall(SYS_capset, &m_header, m_saved);
  }
  ScopedNoDacOverride(const ScopedNoDacOverride&) = delete;
  ScopedNoDacOverride& operator=(const ScopedNoDacOverride&) = delete;

 private:
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_saved[2] = {};
  bool m_dropped = false;
};

// Whether this thread is kept out of the folder at `path`: it cannot be
// opened for listing. Tests whose folders must stay shut probe with this
// and skip where the overrides could not be dropped.
inline bool FolderIsShut(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  close(fd);
  return false;
}

// Gives a folder a mode while it lives and 0755 back afterwards, so any
// user can remove the test's folder.
class ScopedMode {
 public:
  ScopedMode(std::string path, mode_t mode) : m_path(std::move(path)) { m_set = chmod(m_path.c_str(), mode) == 0; }
  ~ScopedMode() { chmod(m_path.c_str(), 0755); }
  ScopedMode(const ScopedMode&) = delete;
  ScopedMode& operator=(const ScopedMode&) = delete;
  bool Set() const { return m_set; }

 private:
  std::string m_path;
  bool m_set = false;
};

}  // namespace hdxtest
