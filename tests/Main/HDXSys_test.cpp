/*
 * Runs the system object through start, temp-folder renewal, catalog selection and stop inside a
 * throwaway folder. It then checks what the log file, the temp files and the Oniguruma load show.
 * TestSys points the program and configuration folders into the case's TempDir. The cases call
 * FindIniFile, then SetupLog, then InitSystem or SetupTempFolder, and finish with TerminateSystem.
 * HeldOpen looks through /proc/self/fd to tell whether a file is still open.
 */
#include "Main/HDXSys.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"
#include "support/temp_dir.h"

namespace {

// A system object whose program and configuration folders are the test's.
class TestSys : public VantrelSys {
 public:
  // Keeps only a reference to the TempDir, which must outlive this object.
  explicit TestSys(const hdxtest::TempDir& dir) : m_dir(dir) {}

 protected:
  std::wstring QueryProgramFolder() const override { return platform::DecodeOsName(m_dir.File("prog")); }
  std::wstring QueryConfigHome() const override { return platform::DecodeOsName(m_dir.File("config")); }

 private:
  const hdxtest::TempDir& m_dir;
};

// lstat does not follow links, so a dangling link still counts as present.
bool Exists(const std::wstring& path) {
  struct stat st;
  return ::lstat(platform::EncodeOsName(path).c_str(), &st) == 0;
}

// Whether this process holds a descriptor on the file at `path`.
bool HeldOpen(const std::string& path) {
  char wanted[PATH_MAX];
  // realpath makes the path absolute, to compare with the targets the /proc/self/fd links give. A
  // path that cannot be resolved is never held.
  if (!::realpath(path.c_str(), wanted)) return false;
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return false;
  bool held = false;
  while (dirent* e = ::readdir(fds)) {
    char target[PATH_MAX];
    // One byte is kept back for the terminator, since readlinkat writes none. Entries that are not
    // links, such as . and .., give -1 and are skipped.
    const ssize_t n = ::readlinkat(::dirfd(fds), e->d_name, target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (std::string(target) == wanted) held = true;
  }
  ::closedir(fds);
  return held;
}

class SystemObject : public ::testing::Test {
 protected:
  // Each case gets a program folder holding a settings file with ShowFolderSize=1 and an empty
  // presets file.
  void SetUp() override {
    ::mkdir(m_dir.File("prog").c_str(), 0755);
    m_dir.Write("prog/Harrowdex.ini", "[General]\nShowFolderSize=1\n");
    m_dir.Write("prog/presets.txt", "");
  }
  // Unloading after each case lets a later case see whether its own stop unloaded Oniguruma.
  void TearDown() override { libfqx_onig::UnloadOniguruma(); }
  hdxtest::TempDir m_dir;
};

TEST_F(SystemObject, StartsWithTheSettingsFoundAndStopsCleanly) {
  TestSys sys(m_dir);
  ASSERT_TRUE(sys.FindIniFile());
  m_dir.Write("prog/Harrowdex.log", "");  // the library log writes only into an existing file
  ASSERT_TRUE(sys.SetupLog());
  // On failure the wide error is narrowed character by character for the message.
  ASSERT_TRUE(sys.InitSystem()) << std::string(sys.InitError().begin(), sys.InitError().end());
  EXPECT_EQ(sys.options.ShowFolderSize, 1);
  EXPECT_TRUE(sys.arcMgr);
  EXPECT_TRUE(sys.susieMgr);
  EXPECT_EQ(sys.sequenceNumber, 1);
  ASSERT_FALSE(sys.tempFilePath.empty());
  ASSERT_FALSE(sys.thumbTempFolder.empty());
  EXPECT_EQ(sys.thumbTempFolder.back(), L'/');
  EXPECT_TRUE(Exists(sys.tempFilePath));
  // The first pair is kept, to check that the renewal below removes it.
  std::wstring file = sys.tempFilePath, folder = sys.thumbTempFolder;

  // A second set-up (the options dialog) replaces the pair and removes the old one.
  ASSERT_TRUE(sys.SetupTempFolder());
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(Exists(folder));
  file = sys.tempFilePath;
  folder = sys.thumbTempFolder;

  sys.SetCurrentCatalog(3, 4);
  EXPECT_EQ(sys.currentCatalogId, 3u);
  // Stopping removes the current temp pair, drops the archive manager and unloads Oniguruma.
  EXPECT_TRUE(sys.TerminateSystem());
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(Exists(folder));
  EXPECT_FALSE(sys.arcMgr);
  EXPECT_FALSE(libfqx_onig::IsOnigurumaLoaded());

  // The start, the catalog change and the stop must all reach the file.
  std::string log = hdxtest::ReadAll(m_dir.File("prog/Harrowdex.log"));
  EXPECT_NE(log.find("hdx> System initialized."), std::string::npos);
  EXPECT_NE(log.find("Sys: SetCurrentCatalog id=3 dirId=4"), std::string::npos);
  EXPECT_NE(log.find("hdx> System terminated."), std::string::npos);
}

TEST_F(SystemObject, TheLogIsFreedAtTheEndOfTheStop) {
  TestSys sys(m_dir);
  ASSERT_TRUE(sys.FindIniFile());
  const std::string logFile = m_dir.Write("prog/Harrowdex.log", "");
  ASSERT_TRUE(sys.SetupLog());
  ASSERT_TRUE(sys.InitSystem());
  // A reference of our own keeps the object to look at once the system lets go.
  fqx::FqxPtr<fqx::FqxLog> kept(sys.GetLog());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept.get(), hdx::GetLibraryLog());
  EXPECT_TRUE(HeldOpen(logFile));

  EXPECT_TRUE(sys.TerminateSystem());
  sys.ReleaseLog();
  EXPECT_EQ(nullptr, sys.GetLog());
  EXPECT_EQ(nullptr, hdx::GetLibraryLog());
  // A count of 1 means both the system and the library log have let go, leaving only `kept`.
  EXPECT_EQ(1, kept->RefCount());
  EXPECT_FALSE(HeldOpen(logFile));  // the file logger is gone with its file

  // After the stop, neither the library log nor a channel of the old log writes into the file.
  hdx::LibraryLogLine(LOG_CHANNEL_TRACE, L"after the stop");
  kept->GetChannel(LOG_CHANNEL_TRACE)->Write(L"through the old log");
  const std::string log = hdxtest::ReadAll(logFile);
  EXPECT_NE(log.find("hdx> System terminated."), std::string::npos);
  EXPECT_EQ(log.find("after the stop"), std::string::npos);
  EXPECT_EQ(log.find("through the old log"), std::string::npos);

  // A second release, or one without a log, does nothing.
  sys.ReleaseLog();
  EXPECT_EQ(nullptr, sys.GetLog());
}

TEST_F(SystemObject, DoesNotStartWithoutOnigurumaAndSaysWhichLibrary) {
  TestSys sys(m_dir);
  sys.FindIniFile();
  sys.SetupLog();
  // A library that cannot be found makes InitSystem fail after the settings have been read.
  sys.m_onigLibrary = "libonig-missing.so.0";
  EXPECT_FALSE(sys.InitSystem());
  EXPECT_NE(sys.InitError().find(L"libonig-missing.so.0"), std::wstring::npos);
  EXPECT_EQ(sys.options.ShowFolderSize, 1);  // what came before still happened
  EXPECT_FALSE(Exists(m_dir.WFile("prog/Harrowdex.log")));  // never created
  sys.TerminateSystem();
}

TEST_F(SystemObject, FixedTempFilesAreRefusedWhileAnotherHolderHasThem) {
  TestSys sys(m_dir);
  sys.FindIniFile();
  ASSERT_TRUE(sys.SetupTempFolder());
  std::wstring path = L"unchanged";
  // On success MakeFixedTempFile fills `path`.
  ASSERT_TRUE(sys.MakeFixedTempFile(L"HDX_OPEN", &path));
  // The file lies in the process's one private folder, where later cases
  // look for leftovers of opening a document: it goes with this case.
  struct RemovedAtEnd {
    const std::wstring& path;
    // Runs even when an ASSERT below ends the case early.
    ~RemovedAtEnd() { platform::ProcessTempFolder().RemoveTree(path); }
  } removed{path};
  EXPECT_NE(path.find(L"HDX_OPEN"), std::wstring::npos);
  int fd = ::open(platform::EncodeOsName(path).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // An exclusive flock on another descriptor stands for another holder. While it is held the call
  // fails and leaves its output alone.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  std::wstring untouched = L"unchanged";
  EXPECT_FALSE(sys.MakeFixedTempFile(L"HDX_OPEN", &untouched));
  EXPECT_EQ(untouched, L"unchanged");
  ::close(fd);
  // A null name is refused even once the lock is gone.
  EXPECT_FALSE(sys.MakeFixedTempFile(nullptr, &untouched));
  sys.TerminateSystem();
}

// For an object that was never started, every export field is on, and every print field is on
// except index 15. lastPreset is the very object options.lastPreset, as the address comparison
// shows.
TEST(SystemObjectDefaults, ExportAndPrintFields) {
  VantrelSys sys;
  for (int i = 0; i < kExportFieldCount; ++i) {
    EXPECT_EQ(sys.exportFields[i], 1);
    EXPECT_EQ(sys.printFields[i], i == 15 ? 0 : 1);
  }
  EXPECT_EQ(&sys.lastPreset, &sys.options.lastPreset);
}

}  // namespace
