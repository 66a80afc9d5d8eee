/*
 * Drives PosixFile against real files, pipes, devices and folders made in a per-test
 * ScratchFolder, checking what each call returns and the errno it leaves in LastError. Read and
 * Write are expected to carry a whole request across short transfers, stopping only at end of
 * input or on an error. PRead works at a given offset without moving the offset that Seek and Tell
 * report. The OpenRegular cases run under hdxtest::RunGuarded and gather every mismatch into one
 * string, so a single expectation reports them all. Close-on-exec descriptors, moves and advisory
 * locks between separate opens of one file are checked too.
 */
#include "platform/posix_file.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"
#include "support/guarded_child.h"

namespace platform {
namespace {

// Makes each byte depend on its index. The i * 7 term alone repeats every 256 bytes; the i / 251
// term shifts it, so byte 256 is (1792 + 1) & 0xFF = 1 where byte 0 is 0, and a misplaced chunk
// shows up in the comparison.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

TEST(PosixFile, ReadsLargeFileWholeThenZeroAtEnd) {
  ScratchFolder dir;
  // Just over 3 MiB, so the size is no round multiple. The buffer below is 100 bytes longer, so
  // Read must stop at the end of the file and return the count it actually got.
  const std::string data = Pattern(3 * 1024 * 1024 + 17);
  dir.Write("big", data);
  PosixFile f;
  ASSERT_TRUE(f.Open(dir.Wide("big"), O_RDONLY));
  std::string got(data.size() + 100, '\0');
  EXPECT_EQ(static_cast<int64_t>(data.size()), f.Read(got.data(), got.size()));
  got.resize(data.size());
  EXPECT_EQ(data, got);
  char c;
  // At end of file Read returns 0, not -1.
  EXPECT_EQ(0, f.Read(&c, 1));
}

TEST(PosixFile, ReadCompletesShortReadsFromAPipe) {
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  PosixFile reader(fds[0]);
  const std::string data = Pattern(200000);
  // The writer drips the data in small pieces, so single reads come up short.
  std::thread writer([&] {
    for (size_t i = 0; i < data.size(); i += 999)
      ASSERT_GT(::write(fds[1], data.data() + i, std::min<size_t>(999, data.size() - i)), 0);
    ::close(fds[1]);
  });
  std::string got(150000, '\0');
  // The writer feeds 999 bytes at a time, so 150000 is reached only if Read keeps going after
  // short returns.
  EXPECT_EQ(150000, reader.Read(got.data(), got.size()));
  std::string rest(100000, '\0');
  // Only 50000 bytes remain. Once the writer closes its end, Read must return the partial count
  // rather than wait for the 100000 asked for.
  EXPECT_EQ(50000, reader.Read(rest.data(), rest.size()));
  writer.join();
  EXPECT_EQ(data, got + rest.substr(0, 50000));
}

TEST(PosixFile, WriteToFullDeviceFails) {
  PosixFile f;
  ASSERT_TRUE(f.OpenNative("/dev/full", O_WRONLY));
  const std::string data = Pattern(5000);
  // Preset to 99 so the check below shows that Write sets it even when it fails.
  size_t written = 99;
  // /dev/full refuses every write with ENOSPC, so the first write fails and nothing counts as
  // written.
  EXPECT_EQ(-1, f.Write(data.data(), data.size(), &written));
  EXPECT_EQ(ENOSPC, f.LastError());
  EXPECT_EQ(0u, written);
}

TEST(PosixFile, WriteReportsEverythingWritten) {
  ScratchFolder dir;
  const std::string data = Pattern(70000);
  PosixFile f;
  ASSERT_TRUE(f.Open(dir.Wide("out"), O_WRONLY | O_CREAT | O_TRUNC));
  size_t written = 0;
  EXPECT_EQ(70000, f.Write(data.data(), data.size(), &written));
  EXPECT_EQ(70000u, written);
  EXPECT_TRUE(f.Sync());
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(data, dir.Read("out"));
}

TEST(PosixFile, OpenAndReadFailures) {
  ScratchFolder dir;
  PosixFile f;
  EXPECT_FALSE(f.Open(dir.Wide("missing"), O_RDONLY));
  EXPECT_EQ(ENOENT, f.LastError());
  EXPECT_FALSE(f.IsOpen());

  // Opening a directory read-only succeeds; only reading from it fails, with EISDIR for both Read
  // and PRead.
  ASSERT_TRUE(f.OpenNative(dir.path(), O_RDONLY));
  char buf[16];
  EXPECT_EQ(-1, f.Read(buf, sizeof buf));
  EXPECT_EQ(EISDIR, f.LastError());
  EXPECT_EQ(-1, f.PRead(buf, sizeof buf, 0));
  EXPECT_EQ(EISDIR, f.LastError());
}

TEST(PosixFile, OpenRegularOpensRegularFilesAndNothingElse) {
  ScratchFolder dir;
  dir.Write("plain", "contents");
  ASSERT_EQ(0, ::symlink(dir.Native("plain").c_str(), dir.Native("link").c_str()));
  ASSERT_EQ(0, ::symlink("/dev/null", dir.Native("device-link").c_str()));
  ASSERT_EQ(0, ::mkfifo(dir.Native("fifo").c_str(), 0600));
  ASSERT_EQ(0, ::mkdir(dir.Native("folder").c_str(), 0700));
  struct Case {
    std::string path;
    int error;  // 0: opens
  };
  // The expected errno for each path: any link, even one to a plain file, fails with ELOOP; a FIFO
  // and a device fail with ENXIO; a folder fails with EISDIR.
  const Case cases[] = {
      {dir.Native("plain"), 0},        {dir.Native("link"), ELOOP},  {dir.Native("device-link"), ELOOP},
      {dir.Native("fifo"), ENXIO},     {"/dev/null", ENXIO},         {dir.Native("folder"), EISDIR},
      {dir.Native("missing"), ENOENT},
  };
  // A fault here would wait on the FIFO for ever.
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string wrong;
    for (const Case& c : cases) {
      PosixFile f;
      // Zeroed so that std::string(buf) ends right after the 8 bytes read.
      char buf[16] = {};
      const bool opened = f.OpenRegular(DecodeOsName(c.path));
      // A success must also read the whole content and carry FD_CLOEXEC. A failure must leave the
      // object closed, with exactly the expected errno.
      const bool right = c.error == 0 ? opened && f.Read(buf, sizeof buf) == 8 && std::string(buf) == "contents" &&
                                            (::fcntl(f.fd(), F_GETFD) & FD_CLOEXEC)
                                      : !opened && !f.IsOpen() && f.LastError() == c.error;
      if (!right)
        wrong += c.path + ": opened " + std::to_string(opened) + ", error " + std::to_string(f.LastError()) + "\n";
    }
    return wrong;
  });
  // run.text is the string the lambda returned, which is empty only when every case matched.
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("", run.text);
}

// A document may be reached through a link; what it leads to must still
// be a file, told apart by kind.
TEST(PosixFile, OpenRegularFollowingLinksOpensFilesThroughLinksAndNothingElse) {
  ScratchFolder dir;
  dir.Write("plain", "contents");
  ASSERT_EQ(0, ::symlink(dir.Native("plain").c_str(), dir.Native("link").c_str()));
  ASSERT_EQ(0, ::symlink("/dev/null", dir.Native("device-link").c_str()));
  ASSERT_EQ(0, ::mkfifo(dir.Native("fifo").c_str(), 0600));
  ASSERT_EQ(0, ::symlink(dir.Native("fifo").c_str(), dir.Native("fifo-link").c_str()));
  ASSERT_EQ(0, ::mkdir(dir.Native("folder").c_str(), 0700));
  struct Case {
    std::string path;
    int error;  // 0: opens
    mode_t kind;
  };
  // Here links are followed, so the link to the plain file opens. A FIFO or a device, reached
  // directly or through a link, is refused with ENXIO, and its file type comes back through kind.
  // The missing path expects kind to stay 0.
  const Case cases[] = {
      {dir.Native("plain"), 0, 0},
      {dir.Native("link"), 0, 0},
      {dir.Native("fifo"), ENXIO, S_IFIFO},
      {dir.Native("fifo-link"), ENXIO, S_IFIFO},
      {"/dev/null", ENXIO, S_IFCHR},
      {dir.Native("device-link"), ENXIO, S_IFCHR},
      {dir.Native("folder"), EISDIR, S_IFDIR},
      {dir.Native("missing"), ENOENT, 0},
  };
  // A fault here would wait on the FIFO for ever.
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string wrong;
    for (const Case& c : cases) {
      PosixFile f;
      char buf[16] = {};
      mode_t kind = 0;
      const bool opened = f.OpenRegularFollowingLinks(DecodeOsName(c.path), &kind);
      const bool right = c.error == 0 ? opened && f.Read(buf, sizeof buf) == 8 && std::string(buf) == "contents" &&
                                            (::fcntl(f.fd(), F_GETFD) & FD_CLOEXEC)
                                      : !opened && !f.IsOpen() && f.LastError() == c.error && kind == c.kind;
      if (!right)
        wrong += c.path + ": opened " + std::to_string(opened) + ", error " + std::to_string(f.LastError()) + "\n";
    }
    return wrong;
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("", run.text);
}

TEST(PosixFile, OpensNamesThatAreNotUtf8) {
  ScratchFolder dir;
  // The name holds byte 0xE9, which is not valid UTF-8. Wide decodes it, and Open must encode it
  // back to the same bytes; 12 is the length of the content.
  dir.Write("caf\xE9.txt", "latin-1 name");
  PosixFile f;
  ASSERT_TRUE(f.Open(dir.Wide("caf\xE9.txt"), O_RDONLY));
  EXPECT_EQ(12, f.Size());
}

TEST(PosixFile, DescriptorIsCloseOnExec) {
  ScratchFolder dir;
  dir.Write("a", "x");
  PosixFile f;
  ASSERT_TRUE(f.Open(dir.Wide("a"), O_RDONLY));
  EXPECT_NE(0, ::fcntl(f.fd(), F_GETFD) & FD_CLOEXEC);
}

TEST(PosixFile, PositionsAndPRead) {
  ScratchFolder dir;
  dir.Write("a", "0123456789");
  PosixFile f;
  ASSERT_TRUE(f.Open(dir.Wide("a"), O_RDONLY));
  EXPECT_EQ(10, f.Size());
  EXPECT_EQ(4, f.Seek(4, SEEK_SET));
  char buf[8] = {};
  EXPECT_EQ(3, f.PRead(buf, 3, 7));
  EXPECT_EQ("789", std::string(buf, 3));
  EXPECT_EQ(0, f.PRead(buf, 3, 10));
  // The PRead calls left the offset at 4, where Seek put it.
  EXPECT_EQ(4, f.Tell());
  EXPECT_EQ(2, f.Read(buf, 2));
  EXPECT_EQ("45", std::string(buf, 2));
  // After the 2-byte read the offset is 6, so -20 would reach -14. Seek fails with EINVAL and the
  // offset stays at 6.
  EXPECT_EQ(-1, f.Seek(-20, SEEK_CUR));
  EXPECT_EQ(EINVAL, f.LastError());
  EXPECT_EQ(6, f.Tell());
}

TEST(PosixFile, MoveHandsOverTheDescriptor) {
  ScratchFolder dir;
  dir.Write("a", "abc");
  PosixFile a;
  ASSERT_TRUE(a.Open(dir.Wide("a"), O_RDONLY));
  const int fd = a.fd();
  PosixFile b(std::move(a));
  // The moved-from object no longer holds the descriptor, so its destructor cannot close it.
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(fd, b.fd());
  PosixFile c;
  c = std::move(b);
  EXPECT_EQ(fd, c.fd());
  c.Close();
  EXPECT_EQ(-1, ::fcntl(fd, F_GETFD));  // closed exactly once, by c
}

TEST(PosixFile, AdvisoryLocksConflictBetweenOpens) {
  ScratchFolder dir;
  dir.Write("doc", "x");
  PosixFile a, b, c;
  // Three separate opens of one file each hold their own lock, so a and b conflict even within one
  // process.
  ASSERT_TRUE(a.Open(dir.Wide("doc"), O_RDWR));
  ASSERT_TRUE(b.Open(dir.Wide("doc"), O_RDONLY));
  ASSERT_TRUE(c.Open(dir.Wide("doc"), O_RDONLY));
  EXPECT_TRUE(a.LockExclusive(false));
  EXPECT_FALSE(b.LockShared());
  EXPECT_EQ(EWOULDBLOCK, b.LastError());
  EXPECT_TRUE(a.Unlock());
  EXPECT_TRUE(b.LockShared());
  EXPECT_TRUE(c.LockShared());
  // Refused while b and c hold shared locks.
  EXPECT_FALSE(a.LockExclusive(false));
  b.Close();
  c.Close();
  // Closing b and c dropped their shared locks, so the exclusive lock is granted with the argument
  // true as well.
  EXPECT_TRUE(a.LockExclusive(true));
}

}  // namespace
}  // namespace platform
