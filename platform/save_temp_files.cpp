#include "platform/save_temp_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <utility>

namespace platform {
namespace {

struct Registry {
  std::mutex mutex;
  SaveTempFile* head = nullptr;
  bool closed = false;
};

// In static storage and never destroyed: nothing is allocated for it, no
// destructor is registered (this code is also linked into a library that
// is loaded and unloaded), and exit handlers still find it.
Registry& TheRegistry() {
  alignas(Registry) static unsigned char storage[sizeof(Registry)];
  static Registry* const registry = new (storage) Registry;
  return *registry;
}

}  // namespace

SaveTempFile::SaveTempFile(std::string pattern) : m_path(std::move(pattern)), m_owner(::getpid()) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  m_next = registry.head;
  if (m_next != nullptr) m_next->m_prev = this;
  registry.head = this;
}

SaveTempFile::~SaveTempFile() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (m_exists) {
    const int saved = errno;
    ::unlink(m_path.c_str());
    errno = saved;
  }
  if (m_prev != nullptr) {
    m_prev->m_next = m_next;
  } else {
    registry.head = m_next;
  }
  if (m_next != nullptr) m_next->m_prev = m_prev;
}

int SaveTempFile::Create() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (registry.closed) {
    errno = ECANCELED;
    return -1;
  }
  const int fd = ::mkostemp(m_path.data(), O_CLOEXEC);
  m_exists = fd >= 0;
  return fd;
}

bool SaveTempFile::RenameTo(const char* target) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (registry.closed || !m_exists) {
    errno = registry.closed ? ECANCELED : ENOENT;
    return false;
  }
  if (::rename(m_path.c_str(), target) != 0) return false;
  m_exists = false;
  return true;
}

void RemoveSaveTempFilesForExit() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.closed = true;
  const pid_t self = ::getpid();
  for (SaveTempFile* file = registry.head; file != nullptr; file = file->m_next) {
    // A forked child's copies name its parent's files.
    if (!file->m_exists || file->m_owner != self) continue;
    ::unlink(file->m_path.c_str());
    file->m_exists = false;
  }
}

}  // namespace platform
