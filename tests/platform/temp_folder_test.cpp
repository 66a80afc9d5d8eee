#include "platform/temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "platform/posix_file.h"
#include "scratch_folder.h"
#include "support/deadline.h"
#include "support/run_program.h"

namespace platform {
namespace {

std::string N(const std::wstring& path) { return EncodeOsName(path); }

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, ::lstat(path.c_str(), &st)) << path;
  return st.st_mode & 07777;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A private folder made inside a scratch base, so tests never touch /tmp.
class TempFolderTest : public ::testing::Test {
 protected:
  TempFolderTest() { m_temp.SetBase(DecodeOsName(m_base.path())); }

  ScratchFolder m_base;
  PrivateTempFolder m_temp;
};

TEST_F(TempFolderTest, PrivateFolderIsMadeInTheBaseWithMode0700) {
  const std::string root = N(m_temp.Path());
  ASSERT_FALSE(root.empty());
  EXPECT_TRUE(StartsWith(root, m_base.path() + "/"));
  EXPECT_EQ(0700u, ModeOf(root));
  EXPECT_EQ(root, N(m_temp.Path()));
}

TEST_F(TempFolderTest, TempFilesAreNewPrivateAndInside) {
  const std::string root = N(m_temp.Path());
  const std::string a = N(m_temp.MakeTempFile(L"HDX"));
  const std::string b = N(m_temp.MakeTempFile(L"HDX"));
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  for (const std::string& f : {a, b}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(StartsWith(f, root + "/HDX"));
    EXPECT_EQ(std::string::npos, f.find('/', root.size() + 1));
    EXPECT_EQ(0600u, ModeOf(f));
    struct stat st {};
    ASSERT_EQ(0, ::lstat(f.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0, st.st_size);
  }
  const std::string folder = N(m_temp.MakeTempFolder(L"HDXTHUMB"));
  EXPECT_TRUE(StartsWith(folder, root + "/HDXTHUMB"));
  EXPECT_EQ(0700u, ModeOf(folder));
}

TEST_F(TempFolderTest, PrefixMayNotLeaveTheFolder) {
  EXPECT_EQ(L"", m_temp.MakeTempFile(L"../HDX"));
  EXPECT_EQ(L"", m_temp.MakeTempFolder(L"a/b"));
  EXPECT_EQ(L"", m_temp.MakeTempFile(std::wstring(L"a\0b", 3)));
}

TEST_F(TempFolderTest, FixedPathNamesAFileInside) {
  const std::wstring root = m_temp.Path();
  EXPECT_EQ(root + L"/HDX_OPEN", m_temp.FixedPath(L"HDX_OPEN"));
  EXPECT_FALSE(Exists(N(root + L"/HDX_OPEN")));
  for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L"/etc"}) {
    SCOPED_TRACE(N(bad));
    EXPECT_EQ(L"", m_temp.FixedPath(bad));
  }
}

TEST_F(TempFolderTest, BaseFallsBackToTmpdirWhenMissing) {
  ScratchFolder other;
  const char* old = getenv("TMPDIR");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("TMPDIR", other.path().c_str(), 1);
  PrivateTempFolder temp;
  temp.SetBase(DecodeOsName(m_base.Native("missing")));
  const std::string root = N(temp.Path());
  if (saved) setenv("TMPDIR", saved->c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_TRUE(StartsWith(root, other.path() + "/")) << root;
}

TEST_F(TempFolderTest, RemoveTreeRefusesPathsOutside) {
  const std::wstring root = m_temp.Path();
  const std::wstring kept = m_temp.MakeTempFile(L"K");
  m_base.Write("outside", "x");
  const std::wstring refused[] = {
      L"",
      L"relative/x",
      L"/tmp",
      root,
      root + L"/",
      root + L"/../outside",
      root + L"/./" + kept.substr(root.size() + 1),
      DecodeOsName(m_base.Native("outside")),
      root + L"x/" + kept.substr(root.size() + 1),
  };
  for (const std::wstring& path : refused) {
    SCOPED_TRACE(N(path));
    EXPECT_FALSE(m_temp.RemoveTree(path));
  }
  EXPECT_TRUE(Exists(N(kept)));
  EXPECT_TRUE(Exists(m_base.Native("outside")));
  EXPECT_TRUE(Exists(N(root)));
}

TEST_F(TempFolderTest, RemoveTreeRemovesLinksNotTheirTargets) {
  m_base.Write("target-file", "keep me");
  ASSERT_EQ(0, ::mkdir(m_base.Native("target-dir").c_str(), 0755));
  m_base.Write("target-dir/inner", "keep me too");

  const std::string tree = N(m_temp.MakeTempFolder(L"HDX_TEMP"));
  ASSERT_FALSE(tree.empty());
  ASSERT_EQ(0, ::mkdir((tree + "/sub").c_str(), 0700));
  ASSERT_EQ(0, ::mkdir((tree + "/sub/deeper").c_str(), 0700));
  std::ofstream(tree + "/sub/file") << "x";
  ASSERT_EQ(0, ::symlink(m_base.Native("target-file").c_str(), (tree + "/file-link").c_str()));
  ASSERT_EQ(0, ::symlink(m_base.Native("target-dir").c_str(), (tree + "/sub/dir-link").c_str()));

  EXPECT_TRUE(m_temp.RemoveTree(DecodeOsName(tree)));
  EXPECT_FALSE(Exists(tree));
  EXPECT_EQ("keep me", m_base.Read("target-file"));
  EXPECT_EQ("keep me too", m_base.Read("target-dir/inner"));
  // Gone already counts as removed.
  EXPECT_TRUE(m_temp.RemoveTree(DecodeOsName(tree)));
}

TEST_F(TempFolderTest, RemoveTreeDoesNotWalkThroughALink) {
  ASSERT_EQ(0, ::mkdir(m_base.Native("victim").c_str(), 0755));
  m_base.Write("victim/data", "keep");
  const std::wstring root = m_temp.Path();
  ASSERT_EQ(0, ::symlink(m_base.Native("victim").c_str(), N(root + L"/link").c_str()));
  EXPECT_FALSE(m_temp.RemoveTree(root + L"/link/data"));
  EXPECT_EQ("keep", m_base.Read("victim/data"));
  EXPECT_TRUE(m_temp.RemoveTree(root + L"/link"));
  EXPECT_EQ("keep", m_base.Read("victim/data"));
}

TEST_F(TempFolderTest, CleanupRemovesEverythingAndStartsAfresh) {
  const std::string first = N(m_temp.Path());
  const std::string file = N(m_temp.MakeTempFile(L"HXR"));
  ASSERT_EQ(0, ::mkdir((first + "/d").c_str(), 0700));
  ASSERT_EQ(0, ::symlink(m_base.path().c_str(), (first + "/d/up").c_str()));
  m_temp.Cleanup();
  EXPECT_FALSE(Exists(first));
  EXPECT_TRUE(Exists(m_base.path()));
  const std::string second = N(m_temp.Path());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
}

int OpenDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (const struct dirent* e = ::readdir(dir)) count += e->d_name[0] != '.';
  ::closedir(dir);
  return count;
}

// Removed from outside, the folder is made again when next asked for,
// locked, and the lock of the one removed is let go.
TEST_F(TempFolderTest, FolderRemovedFromOutsideIsMadeAgainWithoutKeepingTheOldLock) {
  std::string root = N(m_temp.Path());
  ASSERT_FALSE(root.empty());
  const int open = OpenDescriptors();
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(0, ::rmdir(root.c_str())) << root;
    root = N(m_temp.Path());
    ASSERT_TRUE(Exists(root)) << root;
  }
  EXPECT_EQ(open, OpenDescriptors());
  const int other = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(0, ::flock(other, LOCK_EX | LOCK_NB));
  EXPECT_EQ(EWOULDBLOCK, errno);
  ::close(other);
}

TEST_F(TempFolderTest, ForkedChildLeavesTheFolderAlone) {
  const std::string root = N(m_temp.Path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    m_temp.Cleanup();
    ::_exit(0);
  }
  hdxtest::AwaitChild(child, "the case's forked child");
  EXPECT_TRUE(Exists(root));
}

// Runs in a child so the folder's removal at exit can be seen; the parent
// never touches its own process folder.
TEST(ProcessTempFolder, RemovedAtNormalExit) {
  ScratchFolder base;
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    ::setenv("TMPDIR", base.path().c_str(), 1);
    PrivateTempFolder& folder = ProcessTempFolder();
    const std::string root = EncodeOsName(folder.Path());
    const bool same = &folder == &ProcessTempFolder();
    const bool made = !EncodeOsName(folder.MakeTempFile(L"HDX")).empty();
    const std::string report = root + (same && made ? "\n" : "!\n");
    (void)!::write(fds[1], report.data(), report.size());
    ::exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, n);
  ::close(fds[0]);
  const int status = hdxtest::AwaitChild(child, "the case's forked child").status;
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_GT(report.size(), 1u);
  ASSERT_NE('!', report[report.size() - 2]) << report;
  const std::string root = report.substr(0, report.size() - 1);
  EXPECT_TRUE(StartsWith(root, base.path() + "/")) << root;
  EXPECT_FALSE(Exists(root));
}

// A child that makes its process folder in `base` with an extracted
// member inside, tells its path and waits to be stopped.
struct WaitingChild {
  pid_t pid = -1;
  std::string root;  // empty when the child failed
};

WaitingChild StartWaitingChild(const std::string& base) {
  WaitingChild child;
  int fds[2];
  if (::pipe(fds) != 0) return child;
  child.pid = ::fork();
  if (child.pid == 0) {
    ::close(fds[0]);
    ::setenv("TMPDIR", base.c_str(), 1);
    PrivateTempFolder& folder = ProcessTempFolder();
    const std::string member = EncodeOsName(folder.MakeTempFolder(L"HDXTHUMB"));
    const bool made = !member.empty() && std::ofstream(member + "/member.jpg") << "bytes";
    const std::string report = EncodeOsName(folder.Path()) + (made ? "\n" : "!\n");
    (void)!::write(fds[1], report.data(), report.size());
    ::close(fds[1]);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  std::string report;
  char buf[256];
  for (ssize_t n; report.find('\n') == std::string::npos && (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    report.append(buf, n);
  ::close(fds[0]);
  if (report.size() > 1 && report[report.size() - 2] != '!') child.root = report.substr(0, report.size() - 1);
  return child;
}

TEST(ProcessTempFolder, RemovedWhenTheProcessIsInterrupted) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchFolder base;
    WaitingChild child = StartWaitingChild(base.path());
    ASSERT_GT(child.pid, 0);
    EXPECT_TRUE(StartsWith(child.root, base.path() + "/hdx-" + std::to_string(child.pid) + "-")) << child.root;
    ASSERT_EQ(0, ::kill(child.pid, sig));
    const int status = hdxtest::AwaitChild(child.pid, "the case's forked child").status;
    // Ended by the signal, as it would have been without the clean-up.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(sig, WTERMSIG(status));
    EXPECT_FALSE(child.root.empty() || Exists(child.root));
  }
}

// The base may be reached through a symbolic link (TMPDIR naming a link);
// nothing below it is followed. A folder still being made (".new") counts
// by its process and lock like the others.
TEST(ProcessTempFolder, StartRemovesOnlyOurOwnStaleFolders) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "base through a symbolic link" : "plain base");
    ScratchFolder top;
    const std::string real = linked ? top.path() + "/real" : top.path();
    const std::string base = linked ? top.path() + "/link" : top.path();
    if (linked) {
      ASSERT_EQ(0, ::mkdir(real.c_str(), 0700));
      ASSERT_EQ(0, ::symlink(real.c_str(), base.c_str()));
    }
    // A process that is gone.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    hdxtest::AwaitChild(gone, "the case's forked child");
    const std::string prefix = real + "/hdx-" + std::to_string(gone) + "-";
    const std::string stale = prefix + "AbC123", otherUser = prefix + "Other1", link = prefix + "Link01";
    const std::string staleNew = prefix + "NewAb1.new", lockedNew = prefix + "Lockd1.new";
    const std::string alive = real + "/hdx-" + std::to_string(::getpid()) + "-Alive1";
    const std::string oldName = real + "/hdx-Old123", oddName = prefix + "toolong", oddNew = prefix + "Ab1.new";
    for (const std::string& folder : {stale, otherUser, alive, oldName, oddName, staleNew, lockedNew, oddNew}) {
      ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700)) << folder;
      std::ofstream(folder + "/left.jpg") << "bytes";
    }
    ASSERT_EQ(0, ::mkdir((stale + "/HDXTHUMB0").c_str(), 0700));
    std::ofstream(stale + "/HDXTHUMB0/member.jpg") << "bytes";
    if (::chown(otherUser.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a folder to another user here";
    ASSERT_EQ(0, ::symlink(alive.c_str(), link.c_str()));
    // As a process of that id in another pid namespace would hold it.
    const int held = ::open(lockedNew.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, ::flock(held, LOCK_EX | LOCK_NB));

    WaitingChild child = StartWaitingChild(base);
    ASSERT_GT(child.pid, 0);
    ::kill(child.pid, SIGKILL);
    hdxtest::AwaitChild(child.pid, "the case's forked child");
    ::close(held);
    ASSERT_FALSE(child.root.empty());
    EXPECT_FALSE(Exists(stale));
    EXPECT_FALSE(Exists(staleNew));
    for (const std::string& kept : {otherUser, alive, link, oldName, oddName, lockedNew, oddNew})
      EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_TRUE(Exists(alive + "/left.jpg"));
    EXPECT_TRUE(Exists(lockedNew + "/left.jpg"));
    // Killed outright, the child left its own; the next start takes it.
    EXPECT_TRUE(Exists(child.root));
    WaitingChild next = StartWaitingChild(base);
    ASSERT_GT(next.pid, 0);
    ::kill(next.pid, SIGTERM);
    hdxtest::AwaitChild(next.pid, "the case's forked child");
    EXPECT_FALSE(Exists(child.root));
  }
}

// Made under a name of its own, locked, then renamed: under its final
// name the folder is never there unlocked for another process to take.
TEST(ProcessTempFolder, AppearsUnderItsNameOnlyLocked) {
  ScratchFolder base;
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, base.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
  WaitingChild child = StartWaitingChild(base.path());
  ASSERT_GT(child.pid, 0);
  ASSERT_FALSE(child.root.empty());
  const int lock = ::open(child.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(lock, 0);
  EXPECT_NE(0, ::flock(lock, LOCK_EX | LOCK_NB));
  EXPECT_EQ(EWOULDBLOCK, errno);
  ::close(lock);
  ::kill(child.pid, SIGTERM);
  hdxtest::AwaitChild(child.pid, "the case's forked child");

  const std::string name = child.root.substr(base.path().size() + 1);
  EXPECT_TRUE(StartsWith(name, "hdx-" + std::to_string(child.pid) + "-")) << name;
  std::vector<std::string> events;
  alignas(struct inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof *e + e->len);
      events.push_back(std::string(e->mask & IN_CREATE ? "made " : "renamed to ") + e->name);
    }
  }
  ::close(watch);
  ASSERT_EQ(2u, events.size()) << ::testing::PrintToString(events);
  EXPECT_EQ("made " + name + ".new", events[0]);
  EXPECT_EQ("renamed to " + name, events[1]);
}

// A child that saves `doc` in `folder` with its process folder in `base`
// and stops with the temporary written: the end comes as the case says.
enum class SaveEnd { kSignal, kExitOnTheSavingThread, kExitOnAnotherThread };

TEST(ProcessTempFolder, ASaveInProgressLeavesNothingWhenTheProcessEnds) {
  const struct {
    const char* name;
    SaveEnd end;
    int sig;
  } kCases[] = {{"SIGINT", SaveEnd::kSignal, SIGINT},
                {"SIGTERM", SaveEnd::kSignal, SIGTERM},
                {"SIGHUP", SaveEnd::kSignal, SIGHUP},
                {"exit on the saving thread", SaveEnd::kExitOnTheSavingThread, 0},
                {"exit on another thread", SaveEnd::kExitOnAnotherThread, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchFolder base, dir;
    dir.Write("doc", "old");
    int report[2], go[2];
    ASSERT_EQ(0, ::pipe(report));
    ASSERT_EQ(0, ::pipe(go));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(60);  // a guard only: a hang fails instead of stalling the run
      if (c.sig != 0) ::signal(c.sig, SIG_DFL);  // whatever the run was started with
      ::setenv("TMPDIR", base.path().c_str(), 1);
      ProcessTempFolder().Path();
      std::thread other;
      if (c.end == SaveEnd::kExitOnAnotherThread) {
        other = std::thread([&] {
          char byte;
          if (::read(go[0], &byte, 1) == 1) ::exit(3);
        });
      }
      SaveFileAtomically(dir.Wide("doc"), [&](PosixFile& f) {
        const bool wrote = f.Write("new", 3) == 3;
        (void)!::write(report[1], wrote ? "saving\n" : "!\n", wrote ? 7 : 2);
        if (c.end == SaveEnd::kExitOnTheSavingThread) ::exit(3);
        if (c.end == SaveEnd::kExitOnAnotherThread) (void)!::write(go[1], "x", 1);
        for (;;) ::pause();
        return true;
      });
      ::_exit(9);
    }
    ::close(report[1]);
    std::string said;
    char buf[64];
    for (ssize_t n; said.find('\n') == std::string::npos && (n = ::read(report[0], buf, sizeof buf)) > 0;)
      said.append(buf, static_cast<size_t>(n));
    ::close(report[0]);
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_EQ("saving\n", said);
    if (c.sig != 0) ::kill(child, c.sig);
    const int status = hdxtest::AwaitChild(child, "the case's forked child").status;
    if (c.sig != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    }
    EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
    EXPECT_EQ("old", dir.Read("doc"));
    EXPECT_EQ(std::vector<std::string>{}, base.Names());
  }
}

// The programs below end by exit() on several threads at once; BASE is
// where they make their private folder, "-" for none.
hdxtest::ProgramRun RunExitProgram(const std::string& name, std::vector<std::string> args) {
  args.insert(args.begin(), std::string(HDX_EXIT_PROGRAMS_DIR "/") + name);
  return hdxtest::RunProgram(args);
}

// With or without the private folder, the process ends with the code
// exit() was given, every destructor run once and buffered output written.
TEST(ProcessTempFolder, ExitOnSeveralThreadsEndsTheProcessAsWithoutTheFolder) {
  const struct {
    const char* program;
    const char* mode;  // null: none
    int code;
    std::string out;
    // The clean-up is over before any thread can end the process.
    bool removedForSure;
  } kCases[] = {
      // The second stays alone in exit() past the clean-up.
      {"ExitDuringDestructor", "stay", 3, "after\nbefore\n", true},
      // Both walk glibc's list of handlers at once.
      {"ExitDuringDestructor", "return", 3, "after\nbefore\n", true},
      {"ExitOnThreeThreads", nullptr, 0, "a line in the buffer at exit\n", false},
  };
  for (const auto& c : kCases) {
    for (const bool withFolder : {false, true}) {
      SCOPED_TRACE(std::string(c.program) + " " + (c.mode ? c.mode : "") + (withFolder ? " with" : " without") +
                   " the private folder");
      ScratchFolder base;
      std::vector<std::string> args{withFolder ? base.path() : "-"};
      if (c.mode != nullptr) args.push_back(c.mode);
      const hdxtest::ProgramRun run = RunExitProgram(c.program, args);
      EXPECT_EQ(c.code, run.exitCode) << run.err;
      EXPECT_EQ(c.out, run.out);
      if (!withFolder) continue;
      if (c.removedForSure) {
        EXPECT_EQ(std::vector<std::string>{}, base.Names());
      }
      // Whatever another thread's end of the process left, the next start
      // takes.
      WaitingChild next = StartWaitingChild(base.path());
      ASSERT_GT(next.pid, 0);
      ::kill(next.pid, SIGTERM);
      hdxtest::AwaitChild(next.pid, "the case's forked child");
      EXPECT_EQ(std::vector<std::string>{}, base.Names());
    }
  }
}

// Waits, a few seconds at most, until every other thread of the process
// sleeps. The sanitizers' runtime opens and closes a pipe as a new thread
// starts; until the watcher of interruptions waits on its own pipe, that
// pipe may take a closed standard descriptor for a moment.
void WaitForOtherThreadsAsleep() {
  const std::string self = std::to_string(::gettid());
  for (int round = 0; round < 300; ++round) {
    bool running = false;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
      while (const dirent* e = ::readdir(tasks)) {
        if (e->d_name[0] == '.' || self == e->d_name) continue;
        std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t end = line.rfind(") ");
        if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'R') running = true;
      }
      ::closedir(tasks);
    }
    if (!running) return;
    ::usleep(10000);
  }
}

// A child with its private folder in `base`, started as a shell leaves a
// program after "<&-", ">&-" or "2>&-": `prepare` runs first, then the
// folder is made and `body` runs; what `body` returns (empty when all is
// well) is told to the parent before the child waits to be stopped.
pid_t StartChildWithClosed(const std::vector<int>& closed, const std::string& base,
                           const std::function<void()>& prepare, const std::function<std::string()>& body,
                           std::string* said) {
  int report[2];
  if (::pipe(report) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);  // a guard only: a hang fails instead of stalling the run
    ::close(report[0]);
    for (int fd : closed) ::close(fd);
    ::setenv("TMPDIR", base.c_str(), 1);
    prepare();
    const bool made = !ProcessTempFolder().Path().empty();
    WaitForOtherThreadsAsleep();
    std::string text = made ? body() : std::string("no folder");
    text += "\n";
    (void)!::write(report[1], text.data(), text.size());
    ::close(report[1]);
    for (;;) ::pause();
  }
  ::close(report[1]);
  char buf[256];
  for (ssize_t n; said->find('\n') == std::string::npos && (n = ::read(report[0], buf, sizeof buf)) > 0;)
    said->append(buf, static_cast<size_t>(n));
  ::close(report[0]);
  return child;
}

// Which of `closed` something of the process's own has taken.
std::string Taken(const std::vector<int>& closed, const char* when) {
  std::string taken;
  for (int fd : closed)
    if (::fcntl(fd, F_GETFD) != -1) taken += std::to_string(fd) + " taken " + when + "; ";
  return taken;
}

// With standard descriptors closed, the process's own files, folders, locks
// and its signal pipe take numbers above 2: what it prints, or reads from
// /dev/stdin, never reaches them. SIGTERM still ends it, folder removed.
TEST(ProcessTempFolder, OwnDescriptorsStayOffClosedStandardOnes) {
  const std::vector<int> kCases[] = {
      {STDIN_FILENO}, {STDOUT_FILENO}, {STDERR_FILENO}, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}};
  for (const std::vector<int>& closed : kCases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    ScratchFolder base, dir;
    dir.Write("old", "old");
    std::string said;
    const pid_t child = StartChildWithClosed(
        closed, base.path(), [] {},
        [&] {
          std::string taken = Taken(closed, "by the folder");
          PosixFile file;
          if (!file.OpenNative(dir.path() + "/old", O_RDONLY)) return std::string("cannot open");
          taken += Taken(closed, "by a file");
          const std::wstring temp = ProcessTempFolder().MakeTempFile(L"HDX");
          if (temp.empty()) return std::string("no temporary file");
          taken += Taken(closed, "by a temporary file");
          const bool saved = SaveFileAtomically(dir.Wide("new"), [&](PosixFile& f) {
            taken += Taken(closed, "by the save");
            return f.Write("new", 3) == 3;
          });
          if (!saved) return std::string("cannot save");
          return taken + Taken(closed, "after the save");
        },
        &said);
    ASSERT_GT(child, 0);
    EXPECT_EQ("\n", said);
    EXPECT_EQ("new", dir.Read("new"));
    ::kill(child, SIGTERM);
    const int status = hdxtest::AwaitChild(child, "the case's forked child").status;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(std::vector<std::string>{}, base.Names());
  }
}

// Bytes in the signal pipe that are no signal the watcher handles (one it
// was told to leave to nohup's SIG_IGN, one it never handles, no signal at
// all) end nothing; the signals it handles still end the process.
TEST(ProcessTempFolder, TheWatcherActsOnlyOnTheSignalsItHandles) {
  ScratchFolder base;
  std::string said;
  const pid_t child = StartChildWithClosed(
      {}, base.path(), [] { ::signal(SIGHUP, SIG_IGN); },
      [] {
        // The pipe's write end: the one pipe of which this process holds
        // both ends.
        std::map<std::string, int> pipes;  // to the first end found
        int writeEnd = -1;
        for (int fd = 3; fd < 256 && writeEnd < 0; ++fd) {
          char link[64];
          const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
          const std::string name(link, n > 0 ? static_cast<size_t>(n) : 0);
          if (name.rfind("pipe:", 0) != 0) continue;
          const auto [first, added] = pipes.emplace(name, fd);
          if (!added) writeEnd = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY ? fd : first->second;
        }
        if (writeEnd < 0) return std::string("no signal pipe");
        const unsigned char stray[] = {'D', SIGHUP, SIGKILL, SIGUSR1, 0};
        if (::write(writeEnd, stray, sizeof stray) != static_cast<ssize_t>(sizeof stray)) return std::string("!write");
        return std::string();
      },
      &said);
  ASSERT_GT(child, 0);
  EXPECT_EQ("\n", said);
  // The stray bytes come first: acted upon, they would end the child
  // before SIGTERM's byte is read.
  ::kill(child, SIGTERM);
  const int status = hdxtest::AwaitChild(child, "the case's forked child").status;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(std::vector<std::string>{}, base.Names());
}

// Once an interruption is being handled, the process ends by its signal
// whichever thread ends it first: one that calls exit() at once, or one
// that finds the folder, the locks or the saves taken away by it and would
// report that as its failure. The folder and the lock file go either way.
TEST(ProcessTempFolder, AnInterruptionEndsTheProcessByItsSignalWhicheverThreadEndsIt) {
  struct Case {
    const char* name;
    std::function<bool(const std::string& root, const std::string& dir)> after;  // false: failed
  };
  // Until the watcher has taken the folder away, or ended the process.
  const auto awaitRemoval = [](const std::string& root) {
    for (int i = 0; i < 30000 && Exists(root); ++i) ::usleep(100);
  };
  const Case kCases[] = {
      {"exit at once", [](const std::string&, const std::string&) { return true; }},
      {"a temporary file",
       [&](const std::string& root, const std::string&) {
         awaitRemoval(root);
         return !ProcessTempFolder().MakeTempFile(L"HDX").empty();
       }},
      {"a lock",
       [&](const std::string& root, const std::string& dir) {
         awaitRemoval(root);
         FileLock second;
         return second.Lock(dir + "/other.hdxc", false) == FileLock::Result::kLocked;
       }},
      {"a save",
       [&](const std::string& root, const std::string& dir) {
         awaitRemoval(root);
         return SaveFileAtomically(DecodeOsName(dir + "/saved"), [](PosixFile& f) { return f.Write("x", 1) == 1; });
       }},
  };
  for (const Case& c : kCases) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.name) + ", " + strsignal(sig));
      ScratchFolder base, dir;
      int report[2];
      ASSERT_EQ(0, ::pipe(report));
      const pid_t child = ::fork();
      ASSERT_LE(0, child);
      if (child == 0) {
        ::close(report[0]);
        ::setenv("TMPDIR", base.path().c_str(), 1);
        FileLock held;
        const std::string root = EncodeOsName(ProcessTempFolder().Path());
        if (root.empty() || held.Lock(dir.path() + "/doc.hdxc", false) != FileLock::Result::kLocked) ::_exit(3);
        ::raise(sig);
        const std::string said = c.after(root, dir.path()) ? "done\n" : "failed\n";
        (void)!::write(report[1], said.data(), said.size());
        ::exit(1);
      }
      ::close(report[1]);
      std::string said;
      char buf[64];
      for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
      ::close(report[0]);
      const int status = hdxtest::AwaitChild(child, "the case's forked child").status;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      EXPECT_NE("failed\n", said);
      EXPECT_EQ(std::vector<std::string>{}, base.Names());
      EXPECT_EQ(std::vector<std::string>{}, dir.Names());
    }
  }
}

}  // namespace
}  // namespace platform
