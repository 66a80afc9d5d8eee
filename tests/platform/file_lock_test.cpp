#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"
#include "support/deadline.h"
#include "support/guarded_child.h"
#include "support/run_program.h"
#include "support/unprivileged_child.h"

namespace platform {
namespace {

std::string Real(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string out = real ? real : "";
  free(real);
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

TEST(FileLock, TheLockFileLiesBesideTheFileThePathLeadsTo) {
  ScratchFolder dir;
  const std::string top = Real(dir.path());
  ASSERT_EQ(0, mkdir(dir.Native("sub").c_str(), 0755));
  dir.Write("doc.hdxc", "d");
  dir.Write("sub/target.hdxc", "t");
  ASSERT_EQ(0, symlink("sub/target.hdxc", dir.Native("link.hdxc").c_str()));
  ASSERT_EQ(0, symlink("sub/later.hdxc", dir.Native("dangling.hdxc").c_str()));
  ASSERT_EQ(0, symlink("nowhere/later.hdxc", dir.Native("astray.hdxc").c_str()));
  ASSERT_EQ(0, mkfifo(dir.Native("fifo").c_str(), 0600));
  std::string longName;
  for (int i = 0; i < 83; ++i) longName += "日";
  longName += "x";
  const std::string cutName = longName.substr(0, 66 * 3);
  const struct {
    std::string path;
    std::string lock;
  } cases[] = {
      {dir.Native("doc.hdxc"), top + "/.doc.hdxc.lock"},
      {dir.Native("sub/../doc.hdxc"), top + "/.doc.hdxc.lock"},
      // A name still free: the file a save will make there.
      {dir.Native("new.hdxc"), top + "/.new.hdxc.lock"},
      // A save replaces the file the link leads to.
      {dir.Native("link.hdxc"), top + "/sub/.target.hdxc.lock"},
      // A save through a link that leads nowhere yet makes its target.
      {dir.Native("dangling.hdxc"), top + "/sub/.later.hdxc.lock"},
      // A name as long as names go keeps the lock file's within NAME_MAX,
      // cut between characters.
      {dir.Native(longName), top + "/." + cutName + ".lock"},
      // Nothing a save rewrites, or nowhere to save.
      {dir.Native("sub"), ""},
      {dir.Native("fifo"), ""},
      {dir.Native("no-folder/doc.hdxc"), ""},
      {dir.Native("astray.hdxc"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lock, LockFilePath(c.path)) << c.path;
  FileLock lock;
  EXPECT_EQ(FileLock::Result::kLocked, lock.Lock(dir.Native(longName), false)) << strerror(lock.LastError());
  // Nothing to lock is told apart from a lock held.
  EXPECT_EQ(FileLock::Result::kNothingToLock, lock.Lock(dir.Native("fifo"), false));
  EXPECT_EQ(FileLock::Result::kNothingToLock, lock.Lock(dir.Native("astray.hdxc"), false));
  EXPECT_EQ("", lock.LockFile());
}

TEST(FileLock, ASecondWriterWaitsForTheFirstSayingSoAndTheLockFileGoesWithTheLast) {
  ScratchFolder dir;
  dir.Write("doc.hdxc", "d");
  const std::string doc = dir.Native("doc.hdxc");
  FileLock first;
  ASSERT_EQ(FileLock::Result::kLocked, first.Lock(doc, false));
  EXPECT_TRUE(first.Holds(dir.Native("./doc.hdxc")));
  EXPECT_FALSE(first.Holds(dir.Native("other.hdxc")));
  EXPECT_TRUE(Exists(dir.Native(".doc.hdxc.lock")));

  FileLock busy;
  EXPECT_EQ(FileLock::Result::kBusy, busy.Lock(doc, false));
  EXPECT_FALSE(busy.Holds(doc));

  std::atomic<int> told{0};
  FileLock second;
  FileLock::Result result = FileLock::Result::kFailed;
  std::thread waiter([&] { result = second.Lock(doc, true, [&] { ++told; }); });
  for (int i = 0; i < 5000 && told == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(1, told.load());
  first.Unlock();
  waiter.join();
  EXPECT_EQ(FileLock::Result::kLocked, result);
  EXPECT_EQ(1, told.load());
  EXPECT_TRUE(second.Holds(doc));
  EXPECT_EQ(FileLock::Result::kBusy, busy.Lock(doc, false));
  second.Unlock();
  EXPECT_EQ((std::vector<std::string>{"doc.hdxc"}), dir.Names());
}

TEST(FileLock, ALockFileLeftBehindIsTakenOverAndALinkOrFifoInItsPlaceIsRefused) {
  ScratchFolder dir;
  dir.Write(".left.hdxc.lock", "");
  {
    FileLock lock;
    EXPECT_EQ(FileLock::Result::kLocked, lock.Lock(dir.Native("left.hdxc"), false));
  }
  EXPECT_FALSE(Exists(dir.Native(".left.hdxc.lock")));

  ASSERT_EQ(0, symlink(dir.Native("planted").c_str(), dir.Native(".doc.hdxc.lock").c_str()));
  FileLock lock;
  EXPECT_EQ(FileLock::Result::kFailed, lock.Lock(dir.Native("doc.hdxc"), true));
  EXPECT_EQ(ELOOP, lock.LastError());
  EXPECT_FALSE(Exists(dir.Native("planted")));
  // Nor is a FIFO waited on or taken for one.
  ASSERT_EQ(0, mkfifo(dir.Native(".fifo.hdxc.lock").c_str(), 0600));
  EXPECT_EQ(FileLock::Result::kFailed, lock.Lock(dir.Native("fifo.hdxc"), true));
  EXPECT_EQ(EINVAL, lock.LastError());
  EXPECT_TRUE(Exists(dir.Native(".fifo.hdxc.lock")));
}

// Processes that each add one to a counter in a file under the lock, many
// times over, keep every addition. A lock file removed after it is let go
// rather than before would let a waiter take a lock whose name is gone
// while a third makes a new one, and two would add at once.
TEST(FileLock, SeveralProcessesAddingToOneLockedCounterLoseNothing) {
  constexpr int kProcesses = 8;
  constexpr int kRounds = 2000;
  ScratchFolder dir;
  dir.Write("counter", std::string(sizeof(uint64_t), '\0'));
  const std::string counter = dir.Native("counter");
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      // No gtest checks here: the child ends with what went wrong.
      FileLock lock;
      for (int i = 0; i < kRounds; ++i) {
        if (lock.Lock(counter, true) != FileLock::Result::kLocked) _exit(2);
        const int fd = open(counter.c_str(), O_RDWR | O_CLOEXEC);
        uint64_t count = 0;
        if (fd < 0 || pread(fd, &count, sizeof count, 0) != sizeof count) _exit(3);
        ++count;
        if (pwrite(fd, &count, sizeof count, 0) != sizeof count) _exit(4);
        close(fd);
        lock.Unlock();
      }
      _exit(0);
    }
    EXPECT_LT(0, child);
    if (child > 0) children.push_back(child);
  }
  for (const pid_t child : children) {
    const int status = hdxtest::AwaitChild(child, "the case's forked child").status;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::string bytes = dir.Read("counter");
  ASSERT_EQ(sizeof(uint64_t), bytes.size());
  uint64_t count = 0;
  memcpy(&count, bytes.data(), sizeof count);
  EXPECT_EQ(uint64_t{kProcesses} * kRounds, count);
  EXPECT_EQ((std::vector<std::string>{"counter"}), dir.Names());
}

// A lock file is every writer's: one made under a private umask is
// readable by all, so another user may lock it.
TEST(FileLock, ANewLockFileIsReadableByEveryoneWhateverTheUmask) {
  ScratchFolder dir;
  const std::string doc = dir.Native("doc.hdxc");
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    umask(077);
    FileLock lock;
    if (lock.Lock(doc, false) != FileLock::Result::kLocked) return std::string("not locked");
    struct stat st;
    if (lstat(dir.Native(".doc.hdxc.lock").c_str(), &st) != 0) return std::string("no lock file");
    char mode[8];
    snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string(mode);
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ("644", run.text);
  EXPECT_EQ(std::vector<std::string>{}, dir.Names());
}

// Another user's lock file is used where it can be read, even in a
// sticky folder where the kernel may refuse to create over it, and left
// there when it cannot be removed; one that cannot be read is named, with
// its owner, in the failure, and left as it is.
TEST(FileLock, AnotherUsersLockFileIsUsedWhereItCanBeReadAndElseNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
  const struct {
    mode_t folderMode;
    mode_t lockMode;
    std::string expected;  // what the other user's Lock tells
  } cases[] = {
      {01777, 0644, "locked, left"},
      {01777, 0600, "failed 13 owner 0, left"},
      {0777, 0600, "failed 13 owner 0, left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folderMode);
    ScratchFolder dir;
    ASSERT_EQ(0, chmod(dir.path().c_str(), c.folderMode));
    const std::string lockFile = dir.Native(".doc.hdxc.lock");
    dir.Write(".doc.hdxc.lock", "");
    ASSERT_EQ(0, chmod(lockFile.c_str(), c.lockMode));
    const std::string doc = dir.Native("doc.hdxc");
    const std::string said = hdxtest::InUnprivilegedChild([&] {
      FileLock lock;
      const FileLock::Result result = lock.Lock(doc, false);
      std::string text;
      if (result == FileLock::Result::kLocked) {
        lock.Unlock();
        text = "locked";
      } else if (result == FileLock::Result::kFailed) {
        if (lock.LockFile() != Real(dir.path()) + "/.doc.hdxc.lock") return "named " + lock.LockFile();
        text = "failed " + std::to_string(lock.LastError()) + " owner " + std::to_string(lock.LockFileOwner());
      } else {
        text = "result " + std::to_string(static_cast<int>(result));
      }
      return text + (Exists(lockFile) ? ", left" : ", removed");
    });
    EXPECT_EQ(c.expected, said);
  }
}

// A process that takes a lock before it has any temporary folder still
// takes the lock file with it when SIGINT, SIGTERM or SIGHUP ends it.
TEST(FileLock, AnInterruptionTakesTheLockFileWithItInAProcessWithNoTemporaryFolder) {
  for (const char* signal : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    ScratchFolder dir;
    dir.Write("doc.hdxc", "d");
    // Job control: a job in the background keeps SIGINT as its default.
    const hdxtest::ProgramRun run = hdxtest::RunProgram(
        {"/bin/bash", "-c",
         std::string("set -m\n"
                     "\"$1\" \"$2/doc.hdxc\" > \"$2/said\" &\n"
                     "until grep -qs locked \"$2/said\"; do kill -0 $! 2> /dev/null || exit 5; sleep 0.01; done\n"
                     "kill -") +
             signal +
             " $!\n"
             "wait $!\n"
             "[ $? = $((128 + $(kill -l " +
             signal +
             "))) ] || exit 3\n"
             "[ -e \"$2/.doc.hdxc.lock\" ] && exit 4\n"
             "exit 0\n",
         "bash", HDX_EXIT_PROGRAMS_DIR "/LockUntilSignalled", dir.path()});
    EXPECT_EQ(0, run.exitCode) << run.err;
  }
}

}  // namespace
}  // namespace platform
