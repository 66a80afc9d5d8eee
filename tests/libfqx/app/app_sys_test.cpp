/*
 * Tests AppSys's folder rules through FakeSys, which replaces the platform's answers for the
 * program folder, the user's name and, when set, the configuration base. Each fixture case gets a
 * temporary folder with prog/ made and XDG_CONFIG_HOME pointed at its cfg, restored or removed in
 * TearDown. The cases cover GetFolderPath for each kind, the order in which FindIniFile searches
 * its three places, CreateSettingsFolder making missing folders or refusing files in the way, and
 * the kernel version record.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "libfqx/app/fqx_app_sys.h"
#include "libfqx/app/fqx_product_names.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace libfqx_app {
namespace {

// The application's names, with the program folder and the user's name
// faked; the configuration base comes from $XDG_CONFIG_HOME unless faked.
class FakeSys : public AppSys {
 public:
  const wchar_t* GetProductName() const override { return kProductName; }
  const wchar_t* GetCompanyName() const override { return kCompanyName; }

  // For the program folder and user name, unset and empty both read as empty; only configHome
  // tells unset (the real query) from empty (the platform cannot tell).
  std::optional<std::wstring> programFolder, userName, configHome;

 protected:
  std::wstring QueryProgramFolder() const override { return programFolder.value_or(L""); }
  std::wstring QueryUserName() const override { return userName.value_or(L""); }
  std::wstring QueryConfigHome() const override {
    return configHome ? *configHome : AppSys::QueryConfigHome();
  }
};

bool IsFolder(const std::wstring& path) {
  struct stat st;
  return ::stat(platform::EncodeOsName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folders of `relative` below `dir` and a settings file in the last.
void PlaceIni(const hdxtest::TempDir& dir, const std::string& relative) {
  std::string path = dir.path();
  size_t start = 0;
  // Each round takes the piece up to the next slash, or the rest when there is none, and makes
  // that folder; mkdir errors are ignored so existing folders are fine. For "prog/mika": slash 4
  // adds "/prog", then npos adds "/mika" and the loop ends.
  for (size_t slash = 0; slash != std::string::npos; start = slash + 1) {
    slash = relative.find('/', start);
    path += "/" + relative.substr(start, slash == std::string::npos ? slash : slash - start);
    ::mkdir(path.c_str(), 0755);
  }
  dir.Write(relative + "/Harrowdex.ini", "[Options]\r\n");
}

class AppSysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the caller's value so TearDown can put it back, or unset it when there was none.
    if (const char* old = ::getenv("XDG_CONFIG_HOME")) m_oldXdg = old;
    m_prog = W("prog");
    m_xdg = W("cfg");
    ::mkdir(m_dir.File("prog").c_str(), 0755);
    ::setenv("XDG_CONFIG_HOME", m_dir.File("cfg").c_str(), 1);
    // The program folder is given without a trailing slash; AppSys reports it with one.
    m_sys.programFolder = m_prog;
    m_sys.userName = L"mika";
  }
  void TearDown() override {
    if (m_oldXdg) {
      ::setenv("XDG_CONFIG_HOME", m_oldXdg->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  std::wstring W(const std::string& name) const { return m_dir.WFile(name); }
  hdxtest::TempDir m_dir;
  std::optional<std::string> m_oldXdg;
  std::wstring m_prog, m_xdg;
  FakeSys m_sys;
};

TEST_F(AppSysTest, FolderPathsOfEachKind) {
  // The application-data folder is the configuration base, then the company folder, then the
  // product folder.
  EXPECT_EQ(m_sys.GetFolderPath(kFolderAppData), m_xdg + L"/Fernquill/Harrowdex");
  EXPECT_EQ(m_sys.GetFolderPath(kFolderUserUnderProgram), m_prog + L"/mika");
  EXPECT_EQ(m_sys.GetFolderPath(kFolderProgram), m_prog + L"/");
  // Kinds outside the three known ones give an empty path.
  EXPECT_EQ(m_sys.GetFolderPath(7), L"");
  EXPECT_EQ(m_sys.GetFolderPath(-1), L"");
}

TEST_F(AppSysTest, FolderPathsAreEmptyWhenThePlatformCannotTell) {
  // An explicitly empty configuration base stops the fallback to XDG_CONFIG_HOME.
  m_sys.programFolder = L"";
  m_sys.configHome = L"";
  for (int kind : {kFolderAppData, kFolderUserUnderProgram, kFolderProgram}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(m_sys.GetFolderPath(kind), L"");
  }
}

TEST_F(AppSysTest, UnfitUserNameLeavesTheProgramFolder) {
  // Empty, dot and slash-holding names are not used as a folder: the per-user kind falls back to
  // the program folder itself, and nothing is made outside it.
  for (const wchar_t* name : {L"", L".", L"..", L"../elsewhere", L"a/b"}) {
    SCOPED_TRACE(platform::EncodeOsName(name));
    m_sys.userName = name;
    EXPECT_EQ(m_sys.GetFolderPath(kFolderUserUnderProgram), m_prog + L"/");
    // FindIniFile runs first because the program-folder kinds of CreateSettingsFolder need it.
    ASSERT_FALSE(m_sys.FindIniFile());
    ASSERT_TRUE(m_sys.CreateSettingsFolder(kFolderUserUnderProgram));
    EXPECT_EQ(m_sys.GetSettingsFolder(), m_prog + L"/");
  }
  EXPECT_FALSE(IsFolder(W("elsewhere")));
}

TEST_F(AppSysTest, FindIniFileSearchesTheThreePlacesInOrder) {
  struct Case {
    const char* name;
    bool inProgram, inUser, inAppData;
    const char* expected;  // settings folder below the temporary folder; null: not found
  };
  const Case cases[] = {
      {"nowhere", false, false, false, nullptr},
      {"program folder", true, false, false, "prog/"},
      {"per-user folder", false, true, false, "prog/mika/"},
      {"application data", false, false, true, "cfg/Fernquill/Harrowdex/"},
      {"all three: program folder wins", true, true, true, "prog/"},
      {"user and application data: user wins", false, true, true, "prog/mika/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hdxtest::TempDir dir;
    FakeSys sys;
    // The base ends in a slash, so the expected relative folders are appended directly.
    const std::wstring base = platform::DecodeOsName(dir.path()) + L"/";
    sys.programFolder = base + L"prog";
    sys.userName = L"mika";
    sys.configHome = base + L"cfg";
    ::mkdir(dir.File("prog").c_str(), 0755);
    if (c.inProgram) PlaceIni(dir, "prog");
    if (c.inUser) PlaceIni(dir, "prog/mika");
    if (c.inAppData) PlaceIni(dir, "cfg/Fernquill/Harrowdex");

    const bool found = sys.FindIniFile();
    // The program folder is known, with its trailing slash, whether or not a settings file was
    // found.
    EXPECT_EQ(sys.GetProgramFolder(), base + L"prog/");
    if (!c.expected) {
      EXPECT_FALSE(found);
      EXPECT_FALSE(sys.IsIniFileFound());
      EXPECT_EQ(sys.GetSettingsFolder(), L"");
      continue;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(sys.IsIniFileFound());
    EXPECT_EQ(sys.GetSettingsFolder(), base + platform::DecodeOsName(c.expected));
    EXPECT_EQ(sys.GetIniFilePath(), base + platform::DecodeOsName(c.expected) + L"Harrowdex.ini");
  }
}

TEST_F(AppSysTest, FindIniFileFailsWithoutProgramFolder) {
  PlaceIni(m_dir, "cfg/Fernquill/Harrowdex");
  // A settings file in application data is not found without a program folder.
  m_sys.programFolder = L"";
  EXPECT_FALSE(m_sys.FindIniFile());
  EXPECT_FALSE(m_sys.IsIniFileFound());
}

// No configHome fake here: the base comes from the XDG_CONFIG_HOME set in SetUp.
TEST_F(AppSysTest, FindIniFileReadsTheConfigurationBaseFromTheEnvironment) {
  PlaceIni(m_dir, "cfg/Fernquill/Harrowdex");
  ASSERT_TRUE(m_sys.FindIniFile());
  EXPECT_EQ(m_sys.GetSettingsFolder(), m_xdg + L"/Fernquill/Harrowdex/");
}

TEST_F(AppSysTest, CreatingTheAppDataFolderMakesMakerAndProductFolders) {
  // A fresh account may not even have the configuration base.
  ::setenv("XDG_CONFIG_HOME", m_dir.File("cfg/deeper").c_str(), 1);
  ASSERT_TRUE(m_sys.CreateSettingsFolder(kFolderAppData));
  const std::wstring folder = W("cfg/deeper/Fernquill/Harrowdex");
  EXPECT_TRUE(IsFolder(folder));
  EXPECT_EQ(m_sys.GetSettingsFolder(), folder + L"/");
  EXPECT_EQ(m_sys.GetIniFilePath(), folder + L"/Harrowdex.ini");
  // A second call on existing folders succeeds and keeps the same settings folder.
  ASSERT_TRUE(m_sys.CreateSettingsFolder(kFolderAppData));  // existing folders are fine
  EXPECT_EQ(m_sys.GetSettingsFolder(), folder + L"/");
}

TEST_F(AppSysTest, CreatingFailsWhenAFileIsInTheWay) {
  ::mkdir(m_dir.File("cfg").c_str(), 0755);
  // Files at cfg/Fernquill and prog/mika stand where folders would have to be made.
  m_dir.Write("cfg/Fernquill", "not a folder");
  m_dir.Write("prog/mika", "not a folder");
  EXPECT_FALSE(m_sys.CreateSettingsFolder(kFolderAppData));
  ASSERT_FALSE(m_sys.FindIniFile());
  EXPECT_FALSE(m_sys.CreateSettingsFolder(kFolderUserUnderProgram));
  EXPECT_EQ(m_sys.GetSettingsFolder(), L"");
}

TEST_F(AppSysTest, ProgramFolderKindsNeedFindIniFileFirst) {
  // Before FindIniFile, the program-folder kinds fail and make nothing.
  EXPECT_FALSE(m_sys.CreateSettingsFolder(kFolderUserUnderProgram));
  EXPECT_FALSE(m_sys.CreateSettingsFolder(kFolderProgram));
  EXPECT_FALSE(IsFolder(L"mika"));  // nothing made relative to the working folder
  ASSERT_FALSE(m_sys.FindIniFile());

  ASSERT_TRUE(m_sys.CreateSettingsFolder(kFolderUserUnderProgram));
  EXPECT_TRUE(IsFolder(m_prog + L"/mika"));
  EXPECT_EQ(m_sys.GetSettingsFolder(), m_prog + L"/mika/");
  ASSERT_TRUE(m_sys.CreateSettingsFolder(kFolderProgram));
  EXPECT_EQ(m_sys.GetSettingsFolder(), m_prog + L"/");
  // An unknown kind returns true and leaves the settings folder as it was.
  EXPECT_TRUE(m_sys.CreateSettingsFolder(7));  // other kinds change nothing
  EXPECT_EQ(m_sys.GetSettingsFolder(), m_prog + L"/");
}

TEST_F(AppSysTest, VersionComesFromTheRunningKernel) {
  const OsVersionInfo& v = m_sys.GetOsVersion();
  // The shape of the Windows record: its size, the NT platform, and the
  // numbers that begin the release text.
  EXPECT_EQ(v.size, 276u);
  EXPECT_EQ(v.platformId, 2u);
  EXPECT_EQ(v.systemName, L"Linux");
  const std::wstring numbers = std::to_wstring(v.majorVersion) + L"." + std::to_wstring(v.minorVersion) + L"." +
                               std::to_wstring(v.buildNumber);
  EXPECT_EQ(v.csdVersion.substr(0, numbers.size()), numbers);
  // The character after the numbers must not be a digit, or the build number was cut short; with
  // nothing after them it reads as '-'. For "6.1.12-x", numbers "6.1.12" are followed by '-'; a
  // build of 1 would leave '2' and fail.
  const wchar_t after = v.csdVersion.size() > numbers.size() ? v.csdVersion[numbers.size()] : L'-';
  EXPECT_FALSE(after >= L'0' && after <= L'9') << "the build number is cut short";
  // One fact from elsewhere: the kernel's own release text in /proc.
  std::string release = hdxtest::ReadAll("/proc/sys/kernel/osrelease");
  while (!release.empty() && release.back() == '\n') release.pop_back();
  // Trailing newlines were stripped from the /proc text, so the whole release text must match.
  EXPECT_EQ(v.csdVersion, platform::DecodeOsName(release));
}

}  // namespace
}  // namespace libfqx_app
