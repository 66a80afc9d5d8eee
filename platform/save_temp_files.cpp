#include "platform/save_temp_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

#include "platform/codepage.h"
#include "platform/exit_list.h"
#include "platform/posix_file.h"
#include "platform/temp_folder.h"

namespace platform {
namespace {

constexpr size_t kSuffixLength = 8;
constexpr char kSuffixLetters[] = "0123456789abcdefghijklmnopqrstuv";
constexpr int kUniqueAttempts = 100;

using Registry = ExitList<SaveTempName>;

// A new random suffix in place at the end of `name`.
void NewSuffix(std::string& name) {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  uint64_t bits = engine();
  for (size_t i = name.size() - kSuffixLength; i < name.size(); ++i, bits >>= 5) name[i] = kSuffixLetters[bits & 31];
}

// The descriptor's entry in /proc: the one name an unnamed file has, which
// linkat may follow without the privilege AT_EMPTY_PATH needs.
using ProcEntry = std::array<char, 32>;
ProcEntry EntryInProc(int fd) {
  ProcEntry path;
  ::snprintf(path.data(), path.size(), "/proc/self/fd/%d", fd);
  return path;
}

// Whether the process is ending, with `lock` held on the registry. Then the
// lock is let go, an interruption ends the process here as it would
// (its removal is none of this save's failures), and errno is ECANCELED.
bool Ending(std::unique_lock<std::mutex>& lock) {
  if (!Registry::The().closed) return false;
  lock.unlock();
  EndIfInterrupted();
  errno = ECANCELED;
  return true;
}

}  // namespace

std::string_view HiddenNamePart(std::string_view target) {
  // Leaves room for a dot and a suffix within NAME_MAX.
  constexpr size_t kTargetPart = 200;
  return target.substr(0, CharacterPrefixLength(target, kTargetPart));
}

bool IsSaveTempNameOf(std::string_view name, std::string_view target) {
  const std::string_view part = HiddenNamePart(target);
  if (name.size() != part.size() + 2 + kSuffixLength || name[0] != '.' || name.substr(1, part.size()) != part ||
      name[part.size() + 1] != '.')
    return false;
  const std::string_view suffix = name.substr(part.size() + 2);
  return suffix.find_first_not_of(kSuffixLetters) == std::string_view::npos;
}

SaveTempName::SaveTempName(int folder, std::string_view target)
    : m_folder(folder),
      m_name("." + std::string(HiddenNamePart(target)) + "." + std::string(kSuffixLength, '0')),
      m_owner(::getpid()) {
  Registry& registry = Registry::The();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.Add(this);
}

SaveTempName::~SaveTempName() {
  Registry& registry = Registry::The();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (m_exists) {
    const int saved = errno;
    ::unlinkat(m_folder, m_name.c_str(), 0);
    errno = saved;
  }
  registry.Remove(this);
}

int SaveTempName::Create(mode_t mode) {
  Registry& registry = Registry::The();
  std::unique_lock<std::mutex> lock(registry.mutex);
  if (Ending(lock)) return -1;
  for (int i = 0; i < kUniqueAttempts; ++i) {
    NewSuffix(m_name);
    const int fd = AboveStandardDescriptors(
        ::openat(m_folder, m_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd >= 0) {
      m_exists = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool SaveTempName::CanLink(int fd) {
  struct stat entry, file;
  return ::stat(EntryInProc(fd).data(), &entry) == 0 && ::fstat(fd, &file) == 0 && entry.st_dev == file.st_dev &&
         entry.st_ino == file.st_ino;
}

bool SaveTempName::Link(int fd) {
  Registry& registry = Registry::The();
  std::unique_lock<std::mutex> lock(registry.mutex);
  if (Ending(lock)) return false;
  const ProcEntry self = EntryInProc(fd);
  for (int i = 0; i < kUniqueAttempts; ++i) {
    NewSuffix(m_name);
    if (::linkat(AT_FDCWD, self.data(), m_folder, m_name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      m_exists = true;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool SaveTempName::RenameTo(const char* target) {
  Registry& registry = Registry::The();
  std::unique_lock<std::mutex> lock(registry.mutex);
  if (Ending(lock)) return false;
  if (!m_exists) {
    errno = ENOENT;
    return false;
  }
  if (::renameat(m_folder, m_name.c_str(), m_folder, target) != 0) return false;
  m_exists = false;
  return true;
}

bool SaveTempName::LinkTo(const char* target) {
  Registry& registry = Registry::The();
  std::unique_lock<std::mutex> lock(registry.mutex);
  if (Ending(lock)) return false;
  if (!m_exists) {
    errno = ENOENT;
    return false;
  }
  return ::linkat(m_folder, m_name.c_str(), m_folder, target, 0) == 0;
}

void RemoveSaveTempFilesForExit() {
  Registry& registry = Registry::The();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.closed = true;
  const pid_t self = ::getpid();
  registry.ForEach([self](SaveTempName& file) {
    // A forked child's copies name its parent's files.
    if (!file.m_exists || file.m_owner != self) return;
    ::unlinkat(file.m_folder, file.m_name.c_str(), 0);
    file.m_exists = false;
  });
}

}  // namespace platform
