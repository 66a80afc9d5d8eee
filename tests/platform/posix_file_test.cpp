#include "platform/posix_file.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"
#include "support/guarded_child.h"
#include "support/unprivileged_child.h"

namespace platform {
namespace {

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
  return st.st_mode & 07777;
}

TEST(PosixFile, ReadsLargeFileWholeThenZeroAtEnd) {
  ScratchFolder dir;
  const std::string data = Pattern(3 * 1024 * 1024 + 17);
  dir.Write("big", data);
  PosixFile f;
  ASSERT_TRUE(f.Open(dir.Wide("big"), O_RDONLY));
  std::string got(data.size() + 100, '\0');
  EXPECT_EQ(static_cast<int64_t>(data.size()), f.Read(got.data(), got.size()));
  got.resize(data.size());
  EXPECT_EQ(data, got);
  char c;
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
  EXPECT_EQ(150000, reader.Read(got.data(), got.size()));
  std::string rest(100000, '\0');
  EXPECT_EQ(50000, reader.Read(rest.data(), rest.size()));
  writer.join();
  EXPECT_EQ(data, got + rest.substr(0, 50000));
}

TEST(PosixFile, WriteToFullDeviceFails) {
  PosixFile f;
  ASSERT_TRUE(f.OpenNative("/dev/full", O_WRONLY));
  const std::string data = Pattern(5000);
  size_t written = 99;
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
      char buf[16] = {};
      const bool opened = f.OpenRegular(DecodeOsName(c.path));
      const bool right = c.error == 0 ? opened && f.Read(buf, sizeof buf) == 8 && std::string(buf) == "contents" &&
                                            (::fcntl(f.fd(), F_GETFD) & FD_CLOEXEC)
                                      : !opened && !f.IsOpen() && f.LastError() == c.error;
      if (!right)
        wrong += c.path + ": opened " + std::to_string(opened) + ", error " + std::to_string(f.LastError()) + "\n";
    }
    return wrong;
  });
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

// The check a long job makes before it ends in a save: the save's own
// rules, the link followed as the save follows it.
TEST(CanBeginAtomicSave, TellsWhatTheSaveWouldRefuse) {
  ScratchFolder dir;
  dir.Write("doc", "x");
  dir.Write("kept", "x");
  ASSERT_EQ(0, ::chmod(dir.Native("kept").c_str(), 0444));
  ASSERT_EQ(0, ::symlink(dir.Native("doc").c_str(), dir.Native("link").c_str()));
  ASSERT_EQ(0, ::symlink(dir.Native("kept").c_str(), dir.Native("kept-link").c_str()));
  ASSERT_EQ(0, ::mkfifo(dir.Native("fifo").c_str(), 0600));
  ASSERT_EQ(0, ::mkdir(dir.Native("folder").c_str(), 0700));
  struct Case {
    std::string path;
    int error;  // 0: may begin
  };
  const Case cases[] = {
      {dir.Native("doc"), 0},
      {dir.Native("new.hdxc"), 0},
      {dir.Native("link"), 0},
      {dir.Native("folder"), EISDIR},
      {dir.Native("folder") + "/", EISDIR},
      {dir.Native("fifo"), ENXIO},
      {"/dev/null", ENXIO},
      {dir.Native("kept"), EACCES},
      {dir.Native("kept-link"), EACCES},
      {dir.Native("missing/new.hdxc"), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    EXPECT_EQ(c.error == 0, CanBeginAtomicSave(DecodeOsName(c.path)));
    if (c.error != 0) {
      EXPECT_EQ(c.error, errno);
    }
  }
  // Nothing was made or changed to find out.
  EXPECT_EQ((std::vector<std::string>{"doc", "fifo", "folder", "kept", "kept-link", "link"}), dir.Names());
  EXPECT_EQ(0444u, ModeOf(dir.Native("kept")));
}

TEST(CanBeginAtomicSave, AFolderTheUserCannotWriteIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  ScratchFolder dir;
  ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
  ASSERT_EQ(0, ::mkdir(dir.Native("open").c_str(), 0777));
  ASSERT_EQ(0, ::chmod(dir.Native("open").c_str(), 0777));
  const std::string report = hdxtest::InUnprivilegedChild([&]() -> std::string {
    // The build's temporary base may be closed to other users.
    if (::access(dir.path().c_str(), X_OK) != 0) return "skip";
    std::string out;
    errno = 0;
    out += CanBeginAtomicSave(dir.Wide("doc.hdxc")) ? "root's folder: yes" : "root's folder: " + std::to_string(errno);
    out += CanBeginAtomicSave(dir.Wide("open/doc.hdxc")) ? ", open folder: yes" : ", open folder: no";
    return out;
  });
  if (report == "skip") GTEST_SKIP() << "the unprivileged user cannot reach " << dir.path();
  EXPECT_EQ("root's folder: " + std::to_string(EACCES) + ", open folder: yes", report);
}

TEST(PosixFile, OpensNamesThatAreNotUtf8) {
  ScratchFolder dir;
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
  EXPECT_EQ(4, f.Tell());
  EXPECT_EQ(2, f.Read(buf, 2));
  EXPECT_EQ("45", std::string(buf, 2));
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
  ASSERT_TRUE(a.Open(dir.Wide("doc"), O_RDWR));
  ASSERT_TRUE(b.Open(dir.Wide("doc"), O_RDONLY));
  ASSERT_TRUE(c.Open(dir.Wide("doc"), O_RDONLY));
  EXPECT_TRUE(a.LockExclusive(false));
  EXPECT_FALSE(b.LockShared());
  EXPECT_EQ(EWOULDBLOCK, b.LastError());
  EXPECT_TRUE(a.Unlock());
  EXPECT_TRUE(b.LockShared());
  EXPECT_TRUE(c.LockShared());
  EXPECT_FALSE(a.LockExclusive(false));
  b.Close();
  c.Close();
  EXPECT_TRUE(a.LockExclusive(true));
}

TEST(SaveFileAtomically, CreatesANewFile) {
  ScratchFolder dir;
  ASSERT_TRUE(SaveFileAtomically(dir.Wide("new.ini"), [](PosixFile& f) {
    return f.Write("k=v\n", 4) == 4;
  }));
  EXPECT_EQ("k=v\n", dir.Read("new.ini"));
  EXPECT_EQ(0644u, ModeOf(dir.Native("new.ini")));
  EXPECT_EQ(std::vector<std::string>{"new.ini"}, dir.Names());
}

TEST(SaveFileAtomically, ReplacesContentAndKeepsMode) {
  ScratchFolder dir;
  dir.Write("doc", "old content that is longer");
  ASSERT_EQ(0, ::chmod(dir.Native("doc").c_str(), 0600));
  ASSERT_TRUE(SaveFileAtomically(dir.Wide("doc"), [](PosixFile& f) {
    return f.Write("new", 3) == 3;
  }));
  EXPECT_EQ("new", dir.Read("doc"));
  EXPECT_EQ(0600u, ModeOf(dir.Native("doc")));
  EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
}

// Root saving another user's file leaves it that user's, with its mode;
// the set-id bits survive the change of owner.
TEST(SaveFileAtomically, KeepsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const struct {
    uid_t uid;
    gid_t gid;
    mode_t mode;
  } kCases[] = {{65534, 65534, 0640}, {0, 65534, 02750}, {65534, 0, 04755}, {65534, 65534, 01600}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.uid << ":" << c.gid << " " << std::oct << c.mode);
    ScratchFolder dir;
    dir.Write("doc", "old");
    ASSERT_EQ(0, ::chown(dir.Native("doc").c_str(), c.uid, c.gid));
    ASSERT_EQ(0, ::chmod(dir.Native("doc").c_str(), c.mode));
    ASSERT_TRUE(SaveFileAtomically(dir.Wide("doc"), [](PosixFile& f) { return f.Write("new", 3) == 3; }));
    struct stat st {};
    ASSERT_EQ(0, ::stat(dir.Native("doc").c_str(), &st));
    EXPECT_EQ(c.uid, st.st_uid);
    EXPECT_EQ(c.gid, st.st_gid);
    EXPECT_EQ(c.mode, st.st_mode & 07777);
    EXPECT_EQ("new", dir.Read("doc"));
    EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
  }
}

// A user may not give the file away: it keeps the group the user is in,
// and a group the user is not in is left; either way the save goes through.
TEST(SaveFileAtomically, AUserKeepsTheGroupItMaySet) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to prepare files of other owners";
  const struct {
    gid_t gid;
    gid_t expected;
  } kCases[] = {{65534, 65534}, {0, 65534}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.gid);
    ScratchFolder dir;
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0777));
    dir.Write("doc", "old");
    ASSERT_EQ(0, ::chown(dir.Native("doc").c_str(), 0, c.gid));
    ASSERT_EQ(0, ::chmod(dir.Native("doc").c_str(), 0664));
    const std::string path = dir.Native("doc");
    const std::string report = hdxtest::InUnprivilegedChild([&] {
      if (::access(dir.path().c_str(), W_OK | X_OK) != 0) return std::string("?the user cannot reach the test's folder");
      struct stat st {};
      const bool saved =
          SaveFileAtomically(dir.Wide("doc"), [](PosixFile& f) { return f.Write("new", 3) == 3; });
      if (!saved || ::stat(path.c_str(), &st) != 0) return std::string("!not saved");
      return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777);
    });
    if (report == "!setuid") GTEST_SKIP() << "cannot switch to user 65534 here";
    if (!report.empty() && report[0] == '?') GTEST_SKIP() << report.substr(1);
    EXPECT_EQ("65534:" + std::to_string(c.expected) + " " + std::to_string(0664), report);
    EXPECT_EQ("new", dir.Read("doc"));
    EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
  }
}

TEST(SaveFileAtomically, FailedWriterLeavesOldFile) {
  ScratchFolder dir;
  dir.Write("doc", "old");
  errno = 0;
  EXPECT_FALSE(SaveFileAtomically(dir.Wide("doc"), [](PosixFile& f) {
    f.Write("partial", 7);
    return false;
  }));
  EXPECT_EQ(0, errno);
  EXPECT_EQ("old", dir.Read("doc"));
  EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
}

TEST(SaveFileAtomically, WriterErrorIsReported) {
  ScratchFolder dir;
  dir.Write("doc", "old");
  EXPECT_FALSE(SaveFileAtomically(dir.Wide("doc"), [](PosixFile& f) {
    return f.Seek(-5, SEEK_SET) >= 0;
  }));
  EXPECT_EQ(EINVAL, errno);
  EXPECT_EQ("old", dir.Read("doc"));
  EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
}

TEST(SaveFileAtomically, ThrowingWriterLeavesNoTemporary) {
  ScratchFolder dir;
  dir.Write("doc", "old");
  EXPECT_THROW(SaveFileAtomically(dir.Wide("doc"),
                                  [](PosixFile&) -> bool { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ("old", dir.Read("doc"));
  EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
}

TEST(SaveFileAtomically, FailsWhenTargetCannotBeReplaced) {
  ScratchFolder dir;
  ASSERT_EQ(0, ::mkdir(dir.Native("folder").c_str(), 0755));
  dir.Write("folder/inside", "kept");
  EXPECT_FALSE(SaveFileAtomically(dir.Wide("folder"), [](PosixFile& f) {
    return f.Write("x", 1) == 1;
  }));
  EXPECT_EQ("kept", dir.Read("folder/inside"));
  EXPECT_EQ(std::vector<std::string>{"folder"}, dir.Names());

  EXPECT_FALSE(SaveFileAtomically(dir.Wide("no/such/folder/doc"), [](PosixFile&) {
    ADD_FAILURE() << "writer called without a file";
    return true;
  }));
  EXPECT_EQ(ENOENT, errno);
}

TEST(SaveFileAtomically, AReadOnlyFileIsRefusedEvenToRoot) {
  // Read-only means the owner may not write, whatever the other bits say.
  struct Case {
    mode_t mode;
    bool saved;
  };
  for (const Case& c : {Case{0444, false}, Case{0400, false}, Case{0466, false},
                        Case{0200, true}, Case{0644, true}}) {
    SCOPED_TRACE(c.mode);
    ScratchFolder dir;
    dir.Write("doc", "old");
    ASSERT_EQ(0, ::chmod(dir.Native("doc").c_str(), c.mode));
    bool wrote = false;
    errno = 0;
    EXPECT_EQ(c.saved, SaveFileAtomically(dir.Wide("doc"), [&wrote](PosixFile& f) {
      wrote = true;
      return f.Write("new", 3) == 3;
    }));
    EXPECT_EQ(c.saved, wrote);
    if (!c.saved) {
      EXPECT_EQ(EACCES, errno);
    }
    EXPECT_EQ(c.saved ? "new" : "old", dir.Read("doc"));
    EXPECT_EQ(c.mode, ModeOf(dir.Native("doc")));
    EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
  }
  // Through a link the file it names counts; a new file beside it does not.
  ScratchFolder dir;
  dir.Write("kept", "old");
  ASSERT_EQ(0, ::chmod(dir.Native("kept").c_str(), 0444));
  ASSERT_EQ(0, ::symlink("kept", dir.Native("link").c_str()));
  EXPECT_FALSE(SaveFileAtomically(dir.Wide("link"), [](PosixFile& f) { return f.Write("new", 3) == 3; }));
  EXPECT_EQ("old", dir.Read("kept"));
  EXPECT_TRUE(SaveFileAtomically(dir.Wide("new"), [](PosixFile& f) { return f.Write("new", 3) == 3; }));
}

TEST(SaveFileAtomically, SavesThroughASymbolicLink) {
  ScratchFolder dir;
  ASSERT_EQ(0, ::mkdir(dir.Native("real").c_str(), 0755));
  dir.Write("real/settings", "old");
  ASSERT_EQ(0, ::symlink("real/settings", dir.Native("link").c_str()));
  ASSERT_TRUE(SaveFileAtomically(dir.Wide("link"), [](PosixFile& f) {
    return f.Write("new", 3) == 3;
  }));
  struct stat st {};
  ASSERT_EQ(0, ::lstat(dir.Native("link").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ("new", dir.Read("real/settings"));
}

}  // namespace
}  // namespace platform
