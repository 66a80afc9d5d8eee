/*
 * Finds where the program and the user live: the executable's folder from the /proc/self/exe link,
 * the login name and home folder from the password database or the environment, and the XDG config
 * and data folders built on the home folder. UserName asks the database first and $USER second,
 * while HomeFolder asks $HOME first. Every result goes through DecodeOsName, and an empty result
 * means unknown.
 */
#include "platform/program_paths.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/codepage.h"

namespace platform {
namespace {

// Reads the real user's entry; `field` picks the member wanted.
std::string FromPasswordDatabase(char* passwd::*field) {
  // sysconf gives -1 when the system sets no limit, so the buffer then starts at 4096 bytes.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 4096);
  for (;;) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit: the buffer doubles (4096, 8192, ...) until 1 MiB, and
    // after that the error gives an empty result.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr || found->*field == nullptr) return {};
    return found->*field;
  }
}

std::string Env(const char* name) {
  const char* value = ::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::wstring ProgramFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink adds no terminating NUL, so the string is built from the length n alone.
    if (static_cast<size_t>(n) < buffer.size()) {
      const std::string exe(buffer.data(), static_cast<size_t>(n));
      const size_t slash = exe.rfind('/');
      if (slash == std::string::npos) return {};
      // An executable at "/prog" has the folder "/", not an empty string.
      return DecodeOsName(slash == 0 ? "/" : exe.substr(0, slash));
    }
    // The name filled the buffer, so it may have been cut.
    if (buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring UserName() {
  std::string name = FromPasswordDatabase(&passwd::pw_name);
  if (name.empty()) name = Env("USER");
  return DecodeOsName(name);
}

std::wstring HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) home = FromPasswordDatabase(&passwd::pw_dir);
  return DecodeOsName(home);
}

std::wstring XdgConfigHome() {
  const std::string config = Env("XDG_CONFIG_HOME");
  // Relative values are to be ignored, as the base directory rules say.
  if (!config.empty() && config[0] == '/') return DecodeOsName(config);
  const std::wstring home = HomeFolder();
  if (home.empty()) return {};
  // A home of "/" gives "/.config", not "//.config".
  return (home == L"/" ? L"" : home) + L"/.config";
}

std::wstring XdgDataHome() {
  const std::string data = Env("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return DecodeOsName(data);
  const std::wstring home = HomeFolder();
  if (home.empty()) return {};
  return (home == L"/" ? L"" : home) + L"/.local/share";
}

}  // namespace platform
