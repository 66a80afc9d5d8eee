/*
 * Checks where the platform layer finds the program's folder, the user's login, the home folder
 * and the XDG configuration folder. Environment variables are changed through ScopedEnv, which
 * restores each one when its scope ends.
 */
#include "platform/program_paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/codepage.h"

namespace platform {
namespace {

// Sets or clears one environment variable for a scope.
class ScopedEnv {
 public:
  // Saves the current value before changing it; a null value unsets the variable instead. The name
  // pointer is kept as is, so it must stay valid until the destructor runs.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old) setenv(m_name, m_old->c_str(), 1);
    else unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(ProgramPaths, ProgramFolderHoldsThisTestProgram) {
  const std::string folder = EncodeOsName(ProgramFolder());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ('/', folder.front());
  EXPECT_NE('/', folder.back());
  struct stat st;
  EXPECT_EQ(0, ::stat((folder + "/platform_tests").c_str(), &st)) << folder;
}

TEST(ProgramPaths, UserNameIsTheRealUsersLogin) {
  const struct passwd* pw = ::getpwuid(::getuid());
  if (pw == nullptr) GTEST_SKIP() << "no password entry for this user";
  // USER is set to another name, so a match shows that UserName comes from the password entry for
  // the real uid, not from the environment.
  ScopedEnv user("USER", "somebody-else");
  EXPECT_EQ(DecodeOsName(pw->pw_name), UserName());
}

TEST(ProgramPaths, HomeFolderPrefersHome) {
  {
    // The 0xE9 byte shows that HOME's bytes are decoded as they stand.
    ScopedEnv home("HOME", "/home/caf\xE9");
    EXPECT_EQ(DecodeOsName("/home/caf\xE9"), HomeFolder());
  }
  const struct passwd* pw = ::getpwuid(::getuid());
  if (pw == nullptr) GTEST_SKIP() << "no password entry for this user";
  const std::string dir = pw->pw_dir;
  // With HOME unset, HomeFolder falls back to the password entry's directory.
  ScopedEnv home("HOME", nullptr);
  EXPECT_EQ(DecodeOsName(dir), HomeFolder());
}

TEST(ProgramPaths, XdgConfigHome) {
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    const wchar_t* want;
  };
  // An absolute XDG_CONFIG_HOME is taken as is. An unset, empty or relative one falls back to HOME
  // plus /.config, and a HOME of / gives /.config with no doubled slash.
  const Case kCases[] = {
      {"/cfg/where", "/home/u", L"/cfg/where"},
      {nullptr, "/home/u", L"/home/u/.config"},
      {"", "/home/u", L"/home/u/.config"},
      {"relative/cfg", "/home/u", L"/home/u/.config"},
      {nullptr, "/", L"/.config"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(c.want, XdgConfigHome());
  }
}

}  // namespace
}  // namespace platform
