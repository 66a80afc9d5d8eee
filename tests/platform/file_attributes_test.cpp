/*
 * Checks how statx results turn into Windows-style attribute bits and FILETIME tick counts. Each
 * case makes a real entry in a ScratchFolder, reads it back with StatxPath, and compares
 * WindowsAttributes or the time helpers against fixed numbers. Per the table, a leading dot adds
 * 0x02 and an owner without write permission adds 0x01. Creation time falls back to modification
 * time when statx reports no birth time.
 */
#include "platform/file_attributes.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "scratch_folder.h"

namespace platform {
namespace {

struct AttributeCase {
  const char* name;
  // Kind picks how Make creates the entry; mode is not used for links.
  enum Kind { kFile, kFolder, kLink, kFifo } kind;
  mode_t mode;
  uint32_t want;
};

// Every entry goes into one shared folder, so each name must be unique.
const AttributeCase kAttributeCases[] = {
    {"plain.txt", AttributeCase::kFile, 0644, 0x20},
    {"locked.txt", AttributeCase::kFile, 0444, 0x21},
    {"group-writable-only", AttributeCase::kFile, 0464, 0x21},
    {".hidden", AttributeCase::kFile, 0600, 0x22},
    {".locked-hidden", AttributeCase::kFile, 0400, 0x23},
    {"folder", AttributeCase::kFolder, 0755, 0x10},
    {"ro-folder", AttributeCase::kFolder, 0555, 0x11},
    {".config", AttributeCase::kFolder, 0700, 0x12},
    {"link", AttributeCase::kLink, 0, 0x80},
    {".link", AttributeCase::kLink, 0, 0x02},
    {"fifo", AttributeCase::kFifo, 0644, 0x80},
};

void Make(const ScratchFolder& dir, const AttributeCase& c) {
  const std::string path = dir.Native(c.name);
  switch (c.kind) {
    case AttributeCase::kFile:
      dir.Write(c.name, "data");
      // The mode is set with chmod after creating the entry because the mode given at creation is
      // reduced by the umask; 0464 must reach the disk intact to show that only the owner's write
      // bit matters.
      ASSERT_EQ(0, ::chmod(path.c_str(), c.mode));
      break;
    case AttributeCase::kFolder:
      ASSERT_EQ(0, ::mkdir(path.c_str(), c.mode));
      ASSERT_EQ(0, ::chmod(path.c_str(), c.mode));
      break;
    case AttributeCase::kLink:
      ASSERT_EQ(0, ::symlink("/nowhere", path.c_str()));
      break;
    case AttributeCase::kFifo:
      ASSERT_EQ(0, ::mkfifo(path.c_str(), c.mode));
      break;
  }
}

TEST(FileAttributes, DerivedFromModeAndName) {
  ScratchFolder dir;
  for (const AttributeCase& c : kAttributeCases) {
    SCOPED_TRACE(c.name);
    Make(dir, c);
    struct statx st {};
    // StatxPath does not follow links by default, so the links to /nowhere still stat as links.
    ASSERT_TRUE(StatxPath(dir.Native(c.name), &st));
    EXPECT_EQ(c.want, WindowsAttributes(dir.Native(c.name), c.name, st));
  }
}

TEST(FileAttributes, DotEntriesAreNotHidden) {
  ScratchFolder dir;
  struct statx st {};
  ASSERT_TRUE(StatxPath(dir.path(), &st));
  EXPECT_EQ(0x10u, WindowsAttributes(dir.path(), ".", st));
  EXPECT_EQ(0x10u, WindowsAttributes(dir.path(), "..", st));
  EXPECT_EQ(0x12u, WindowsAttributes(dir.path(), "...", st));
}

TEST(FileAttributes, OpenDescriptorOutsideFatChangesNothing) {
  ScratchFolder dir;
  dir.Write("a", "x");
  const int fd = ::open(dir.Native("a").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct statx st {};
  ASSERT_TRUE(StatxPath(dir.Native("a"), &st));
  EXPECT_EQ(0x20u, WindowsAttributes(dir.Native("a"), "a", st, fd));
  // With an empty path the result still comes from the name and the statx data alone.
  EXPECT_EQ(0x20u, WindowsAttributes("", "a", st));
  ::close(fd);
}

TEST(FileAttributes, StatxFollowsLinksOnlyWhenAsked) {
  ScratchFolder dir;
  dir.Write("target", "12345");
  ASSERT_EQ(0, ::symlink("target", dir.Native("link").c_str()));
  struct statx st {};
  ASSERT_TRUE(StatxPath(dir.Native("link"), &st));
  EXPECT_TRUE(S_ISLNK(st.stx_mode));
  ASSERT_TRUE(StatxPath(dir.Native("link"), &st, true));
  EXPECT_TRUE(S_ISREG(st.stx_mode));
  EXPECT_EQ(5u, st.stx_size);
  errno = 0;
  EXPECT_FALSE(StatxPath(dir.Native("missing"), &st));
  EXPECT_EQ(ENOENT, errno);
}

TEST(FileAttributes, TimesOfAFile) {
  ScratchFolder dir;
  dir.Write("a", "x");
  // 2001-02-03 04:05:06.7 UTC written, 2002-01-01 00:00:00 UTC read.
  const struct timespec times[2] = {{1009843200, 0}, {981173106, 700000000}};
  // utimensat takes the access time first, so times[1] is the written time; 981173106.7 s as 100
  // ns ticks after the 1601 epoch gives 126256467067000000.
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, dir.Native("a").c_str(), times, 0));
  struct statx st {};
  ASSERT_TRUE(StatxPath(dir.Native("a"), &st));
  EXPECT_EQ(126256467067000000ULL, WriteTime(st));
  EXPECT_EQ(126543168000000000ULL, AccessTime(st));
  if (st.stx_mask & STATX_BTIME) {
    EXPECT_EQ(FileTimeFromUnix(st.stx_btime.tv_sec, st.stx_btime.tv_nsec), CreationTime(st));
  } else {
    EXPECT_EQ(WriteTime(st), CreationTime(st));
  }
}

TEST(FileAttributes, CreationTimeFallsBackToModification) {
  struct statx st {};
  st.stx_mtime = {981173106, 700000000, 0};
  // One second past the Unix epoch is far from stx_mtime, so the result shows which field
  // CreationTime used.
  st.stx_btime = {1, 0, 0};
  // This mask lacks STATX_BTIME, so CreationTime must ignore stx_btime and return the modification
  // time.
  st.stx_mask = STATX_BASIC_STATS;
  EXPECT_EQ(126256467067000000ULL, CreationTime(st));
  st.stx_mask |= STATX_BTIME;
  EXPECT_EQ(kUnixEpochAsFileTime + kFileTimeTicksPerSecond, CreationTime(st));
}

}  // namespace
}  // namespace platform
