#include "platform/file_lock.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"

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
      // A name as long as names go keeps the lock file's within NAME_MAX,
      // cut between characters.
      {dir.Native(longName), top + "/." + cutName + ".lock"},
      // Nothing a save rewrites, or nowhere to save.
      {dir.Native("sub"), ""},
      {dir.Native("fifo"), ""},
      {dir.Native("no-folder/doc.hdxc"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lock, LockFilePath(c.path)) << c.path;
  FileLock lock;
  EXPECT_EQ(FileLock::Result::kLocked, lock.Lock(dir.Native(longName), false)) << strerror(lock.LastError());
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

}  // namespace
}  // namespace platform
