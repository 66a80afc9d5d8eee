// Saves and outputs on real files, links, FIFOs, devices, umasks and ACLs.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_file.h"
#include "platform/temp_folder.h"
#include "scratch_folder.h"
#include "support/guarded_child.h"
#include "support/run_program.h"
#include "support/unprivileged_child.h"

namespace platform {
namespace {

bool WriteNew(PosixFile& f) { return f.Write("new", 3) == 3; }

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, ::lstat(path.c_str(), &st)) << path;
  return st.st_mode & 07777;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t KindOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Makes every later call of system call `nr` in this process fail with
// `error`; with `bits`, only those whose argument `arg` has one of them.
// For a forked child only: a filter cannot be taken back.
bool RefuseCalls(int nr, int error, int arg = -1, uint32_t bits = 0) {
  const auto load = [](size_t offset) {
    return sock_filter{BPF_LD | BPF_W | BPF_ABS, 0, 0, static_cast<uint32_t>(offset)};
  };
  const auto ret = [](uint32_t action) { return sock_filter{BPF_RET | BPF_K, 0, 0, action}; };
  const unsigned char skip = arg < 0 ? 1 : 3;
  std::vector<sock_filter> filter = {
      load(offsetof(struct seccomp_data, nr)),
      sock_filter{BPF_JMP | BPF_JEQ | BPF_K, 0, skip, static_cast<uint32_t>(nr)},
  };
  if (arg >= 0) {
    filter.push_back(load(offsetof(struct seccomp_data, args) + 8 * static_cast<size_t>(arg)));
    filter.push_back(sock_filter{BPF_JMP | BPF_JSET | BPF_K, 0, 1, bits});
  }
  filter.push_back(ret(SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)));
  filter.push_back(ret(SECCOMP_RET_ALLOW));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The file system has no unnamed files, as FAT or an old kernel.
// The bit of O_TMPFILE that O_DIRECTORY lacks.
bool RefuseUnnamedFiles() { return RefuseCalls(SYS_openat, EOPNOTSUPP, 2, O_TMPFILE & ~O_DIRECTORY); }

// Takes /proc away from this process, as a chroot or a mount namespace
// without it leaves a program. For a forked child only, as root. Empty
// when done, else "!" and why not.
std::string WithoutProc() {
  if (::unshare(CLONE_NEWNS) != 0) return std::string("!unshare: ") + ::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || ::umount2("/proc", MNT_DETACH) != 0)
    return std::string("!mount: ") + ::strerror(errno);
  return ::access("/proc/self", F_OK) == 0 ? "!/proc is still there" : "";
}

// The hidden names in `folder` (a save's temporary), each cut after the
// target's name: ".doc." for ".doc.XXXXXXXX". Read without /proc.
std::string HiddenNames(const std::string& folder) {
  std::string names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.') names += name.substr(0, name.find('.', 1) + 1) + " ";
  }
  return names;
}

// The name of the file open as `fd`, as /proc tells it.
std::string NameOf(int fd) {
  char buf[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
  if (n <= 0) return std::string();
  const std::string path(buf, static_cast<size_t>(n));
  return path.substr(path.rfind('/') + 1);
}

std::string Acl(const std::string& path) {
  const hdxtest::ProgramRun run = hdxtest::RunProgram({"/usr/bin/getfacl", "-c", "-n", "-p", path});
  return run.exitCode == 0 ? run.out : "!" + run.err;
}

bool SetAcl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/setfacl"};
  argv.insert(argv.end(), args.begin(), args.end());
  return hdxtest::RunProgram(argv).exitCode == 0;
}

// Why ACLs cannot be tested in `dir`; empty when they can.
std::string NoAcls(const ScratchFolder& dir) {
  if (::access("/usr/bin/setfacl", X_OK) != 0 || ::access("/usr/bin/getfacl", X_OK) != 0)
    return "needs setfacl and getfacl (package acl)";
  dir.Write("probe", "");
  const bool set = SetAcl({"-m", "u:1000:r", dir.Native("probe")});
  ::unlink(dir.Native("probe").c_str());
  return set ? std::string() : "the file system of " + dir.path() + " has no ACLs";
}

// Sets the process's umask while it lives.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(m_old); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t m_old;
};

// A new file gets what open(2) gives it: 0666 less the umask, or, in a
// folder with a default ACL, what the ACL gives, the umask aside.
TEST(SaveFileAtomically, ANewFileGetsTheModeOpenGivesIt) {
  const struct {
    mode_t umask;
    mode_t mode;
  } kCases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.umask);
    ScratchFolder dir;
    ScopedUmask mask(c.umask);
    ASSERT_TRUE(SaveFileAtomically(dir.Wide("new.ini"), [](PosixFile& f) { return f.Write("k=v\n", 4) == 4; }));
    EXPECT_EQ("k=v\n", dir.Read("new.ini"));
    EXPECT_EQ(c.mode, ModeOf(dir.Native("new.ini")));
    EXPECT_EQ(std::vector<std::string>{"new.ini"}, dir.Names());
  }
  ScratchFolder dir;
  if (const std::string why = NoAcls(dir); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(SetAcl({"-d", "-m", "u::rw,g::r,o::-", dir.path()}));
  ScopedUmask mask(077);
  ASSERT_TRUE(SaveFileAtomically(dir.Wide("new.ini"), WriteNew));
  EXPECT_EQ(0640u, ModeOf(dir.Native("new.ini")));
}

TEST(SaveFileAtomically, ReplacesContentAndKeepsMode) {
  ScratchFolder dir;
  dir.Write("doc", "old content that is longer");
  ASSERT_EQ(0, ::chmod(dir.Native("doc").c_str(), 0600));
  ASSERT_TRUE(SaveFileAtomically(dir.Wide("doc"), WriteNew));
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
    ASSERT_TRUE(SaveFileAtomically(dir.Wide("doc"), WriteNew));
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
      const bool saved = SaveFileAtomically(dir.Wide("doc"), WriteNew);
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

// A 0640 file with a named user's entry shows its mask as group bits
// (0660). The save keeps the ACL whole; where it cannot be set, the file
// keeps the owning group's own bits, not the mask's. A file without an
// ACL gets none from the folder's default ACL.
TEST(SaveFileAtomically, KeepsTheAccessAcl) {
  ScratchFolder dir;
  if (const std::string why = NoAcls(dir); !why.empty()) GTEST_SKIP() << why;
  dir.Write("doc", "old");
  ASSERT_EQ(0, ::chmod(dir.Native("doc").c_str(), 0640));
  ASSERT_TRUE(SetAcl({"-m", "u:1000:rw", dir.Native("doc")}));
  const std::string acl = Acl(dir.Native("doc"));
  ASSERT_NE(std::string::npos, acl.find("user:1000:rw-")) << acl;
  ASSERT_EQ(0660u, ModeOf(dir.Native("doc")));

  ASSERT_TRUE(SaveFileAtomically(dir.Wide("doc"), WriteNew));
  EXPECT_EQ(acl, Acl(dir.Native("doc")));
  EXPECT_EQ(0660u, ModeOf(dir.Native("doc")));
  EXPECT_EQ("new", dir.Read("doc"));

  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    if (!RefuseCalls(SYS_fsetxattr, EOPNOTSUPP)) return std::string("!seccomp");
    return std::string(SaveFileAtomically(dir.Wide("doc"), WriteNew) ? "saved" : "failed");
  });
  if (run.text == "!seccomp") GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ("saved", run.text);
  EXPECT_EQ(0640u, ModeOf(dir.Native("doc")));
  EXPECT_EQ("user::rw-\ngroup::r--\nother::---\n\n", Acl(dir.Native("doc")));

  dir.Write("plain", "old");
  ASSERT_EQ(0, ::chmod(dir.Native("plain").c_str(), 0604));
  ASSERT_TRUE(SetAcl({"-d", "-m", "u:1000:rwx", dir.path()}));
  ASSERT_TRUE(SaveFileAtomically(dir.Wide("plain"), WriteNew));
  EXPECT_EQ("user::rw-\ngroup::---\nother::r--\n\n", Acl(dir.Native("plain")));
  EXPECT_EQ(0604u, ModeOf(dir.Native("plain")));
}

// Without /proc the unnamed file could not be named: the hidden name
// serves, whether or not the file system has unnamed files. The old ACL
// is read through a descriptor of the old file: one opened for writing
// where the user may not read it. Where the user may do neither, the
// mode is kept without its group bits, which are the ACL's mask.
TEST(SaveFileAtomically, WithoutProcTheHiddenNameServesAndTheAclIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to unmount /proc in a namespace and to switch users";
  const struct {
    const char* name;  // in the folder: "doc" is there, "new" is not
    bool unnamedFiles;
    bool user;      // saved by user 65534, not root
    uid_t owner;    // of the old file
    mode_t mode;    // before its ACL
    const char* acl;  // afterwards; null: kept
    mode_t after;
  } kCases[] = {
      {"root", true, false, 0, 0640, nullptr, 0660},
      {"root, no unnamed files", false, false, 0, 0640, nullptr, 0660},
      {"its own file that it may only write", true, true, 65534, 0240, nullptr, 0260},
      {"root's file that it may neither read nor write", false, true, 0, 0640,
       "user::rw-\ngroup::---\nother::---\n\n", 0600},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    if (const std::string why = NoAcls(dir); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0777));
    dir.Write("doc", "old");
    ASSERT_EQ(0, ::chown(dir.Native("doc").c_str(), c.owner, c.owner));
    ASSERT_EQ(0, ::chmod(dir.Native("doc").c_str(), c.mode));
    ASSERT_TRUE(SetAcl({"-m", "u:1000:rw", dir.Native("doc")}));
    const std::string acl = Acl(dir.Native("doc"));
    ASSERT_NE(std::string::npos, acl.find("user:1000:rw-")) << acl;
    const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
      if (const std::string failed = WithoutProc(); !failed.empty()) return failed;
      if (!c.unnamedFiles && !RefuseUnnamedFiles()) return std::string("!seccomp");
      const auto save = [&] {
        std::string report;
        for (const char* name : {"doc", "new"}) {
          const bool saved = SaveFileAtomically(dir.Wide(name), [&](PosixFile& f) {
            report += name + std::string(": ") + HiddenNames(dir.path());
            return WriteNew(f);
          });
          report += saved ? "saved\n" : std::string("failed: ") + ::strerror(errno) + "\n";
        }
        return report;
      };
      return c.user ? hdxtest::InUnprivilegedChild(save) : save();
    });
    if (run.text.rfind("!", 0) == 0) GTEST_SKIP() << run.text.substr(1);
    EXPECT_EQ("doc: .doc. saved\nnew: .new. saved\n", run.text);
    EXPECT_EQ(c.acl != nullptr ? c.acl : acl, Acl(dir.Native("doc")));
    EXPECT_EQ(c.after, ModeOf(dir.Native("doc")));
    EXPECT_EQ("new", dir.Read("doc"));
    EXPECT_EQ(std::vector<std::string>({"doc", "new"}), dir.Names());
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
  EXPECT_FALSE(SaveFileAtomically(dir.Wide("doc"), [](PosixFile& f) { return f.Seek(-5, SEEK_SET) >= 0; }));
  EXPECT_EQ(EINVAL, errno);
  EXPECT_EQ("old", dir.Read("doc"));
  EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
}

TEST(SaveFileAtomically, ThrowingWriterLeavesNoTemporary) {
  ScratchFolder dir;
  dir.Write("doc", "old");
  EXPECT_THROW(SaveFileAtomically(dir.Wide("doc"), [](PosixFile&) -> bool { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ("old", dir.Read("doc"));
  EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
}

// A document, settings file or copy must be a regular file: nothing else
// is replaced, opened or waited on, and the writer is not called.
TEST(SaveFileAtomically, RefusesWhatIsNotARegularFile) {
  ScratchFolder dir;
  ASSERT_EQ(0, ::mkdir(dir.Native("folder").c_str(), 0755));
  dir.Write("folder/inside", "kept");
  ASSERT_EQ(0, ::mkfifo(dir.Native("fifo").c_str(), 0600));
  const struct {
    std::string path;
    int error;
  } kCases[] = {
      {dir.Native("folder"), EISDIR},   {dir.Native("folder") + "/", EISDIR}, {dir.Native("fifo"), ENXIO},
      {"/dev/null", ENXIO},             {"/dev/stdout", ENXIO},               {dir.Native("no/such/folder/doc"), ENOENT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    EXPECT_FALSE(SaveFileAtomically(DecodeOsName(c.path), [](PosixFile&) {
      ADD_FAILURE() << "writer called";
      return true;
    }));
    EXPECT_EQ(c.error, errno);
  }
  EXPECT_EQ("kept", dir.Read("folder/inside"));
  EXPECT_EQ(std::vector<std::string>({"fifo", "folder"}), dir.Names());
  EXPECT_EQ(static_cast<mode_t>(S_IFIFO), KindOf(dir.Native("fifo")));
  EXPECT_EQ(static_cast<mode_t>(S_IFCHR), KindOf("/dev/null"));
}

TEST(SaveFileAtomically, AReadOnlyFileIsRefusedEvenToRoot) {
  // Read-only means the owner may not write, whatever the other bits say.
  struct Case {
    mode_t mode;
    bool saved;
  };
  for (const Case& c : {Case{0444, false}, Case{0400, false}, Case{0466, false}, Case{0200, true}, Case{0644, true}}) {
    SCOPED_TRACE(c.mode);
    ScratchFolder dir;
    dir.Write("doc", "old");
    ASSERT_EQ(0, ::chmod(dir.Native("doc").c_str(), c.mode));
    bool wrote = false;
    errno = 0;
    EXPECT_EQ(c.saved, SaveFileAtomically(dir.Wide("doc"), [&wrote](PosixFile& f) {
                wrote = true;
                return WriteNew(f);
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
  EXPECT_FALSE(SaveFileAtomically(dir.Wide("link"), WriteNew));
  EXPECT_EQ("old", dir.Read("kept"));
  EXPECT_TRUE(SaveFileAtomically(dir.Wide("new"), WriteNew));
}

// Links are followed as cp follows them: a link to a file has the file
// replaced and stays a link, a dangling one has its target made; a loop
// is refused and nothing is made.
TEST(SaveFileAtomically, FollowsLinksAsCpDoes) {
  const struct {
    std::string save;     // the name saved to
    std::string written;  // the file that holds "new" afterwards; empty: refused
    int error;
  } kCases[] = {
      {"link", "real/settings", 0},     {"chain", "real/settings", 0},  {"real/back", "real/settings", 0},
      {"dangling", "real/made", 0},     {"dangling-chain", "real/made", 0}, {"into-missing", "", ENOENT},
      {"loop-a", "", ELOOP},            {"self", "", ELOOP},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.save);
    ScratchFolder dir;
    ASSERT_EQ(0, ::mkdir(dir.Native("real").c_str(), 0755));
    dir.Write("real/settings", "old");
    const std::pair<const char*, const char*> kLinks[] = {
        {"real/settings", "link"}, {"link", "chain"},          {"../link", "real/back"},
        {"real/made", "dangling"}, {"dangling", "dangling-chain"}, {"none/x", "into-missing"},
        {"loop-b", "loop-a"},      {"loop-a", "loop-b"},       {"self", "self"},
    };
    for (const auto& [to, name] : kLinks) ASSERT_EQ(0, ::symlink(to, dir.Native(name).c_str()));
    const std::vector<std::string> names = dir.Names();
    errno = 0;
    const bool saved = SaveFileAtomically(dir.Wide(c.save), WriteNew);
    EXPECT_EQ(c.error, saved ? 0 : errno);
    EXPECT_EQ(!c.written.empty(), saved);
    if (saved) {
      EXPECT_EQ("new", dir.Read(c.written));
    } else {
      EXPECT_EQ("old", dir.Read("real/settings"));
    }
    EXPECT_EQ(names, dir.Names());  // every link is still there, nothing else
    EXPECT_EQ(static_cast<mode_t>(S_IFLNK), KindOf(dir.Native(c.save)));
  }
}

// In a sticky folder anyone may write, a link is followed only when the
// caller or the folder's owner made it, as the kernel's protected-symlinks
// rule says, whatever this machine's setting: another user's link neither
// replaces a file of the caller's nor makes one. Elsewhere links are
// followed whoever made them.
TEST(SaveFileAtomically, ALinkInAStickyFolderIsFollowedOnlyWhenTheCallerOrTheFolderOwnerMadeIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders and links to another user";
  const struct {
    mode_t mode;      // of the folder holding the link
    uid_t folder;     // its owner
    uid_t link;       // the link's owner; this process is root
    const char* to;   // in secret/
    int error;        // 0: followed
  } kCases[] = {
      {01777, 0, 65534, "keep.txt", EACCES}, {01777, 0, 65534, "made.txt", EACCES},
      {01777, 0, 0, "keep.txt", 0},          {01777, 65534, 65534, "keep.txt", 0},
      {01777, 65534, 0, "made.txt", 0},      {00777, 0, 65534, "keep.txt", 0},
      {01775, 0, 65534, "keep.txt", 0},      {01770, 0, 65534, "made.txt", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << std::dec << " " << c.folder << " " << c.link << " "
                                    << c.to);
    ScratchFolder dir;
    ASSERT_EQ(0, ::mkdir(dir.Native("secret").c_str(), 0700));
    dir.Write("secret/keep.txt", "kept");
    ASSERT_EQ(0, ::mkdir(dir.Native("stk").c_str(), 0700));
    ASSERT_EQ(0, ::chown(dir.Native("stk").c_str(), c.folder, c.folder));
    ASSERT_EQ(0, ::chmod(dir.Native("stk").c_str(), c.mode));
    const std::string link = dir.Native("stk/out.csv");
    ASSERT_EQ(0, ::symlink(("../secret/" + std::string(c.to)).c_str(), link.c_str()));
    ASSERT_EQ(0, ::lchown(link.c_str(), c.link, c.link));
    const std::wstring path = dir.Wide("stk/out.csv");
    const bool may = CanBeginAtomicSave(path);
    EXPECT_EQ(c.error, may ? 0 : errno);
    const bool saved = SaveFileAtomically(path, WriteNew);
    EXPECT_EQ(c.error, saved ? 0 : errno);
    const std::string to = c.to;
    EXPECT_EQ(saved ? "new" : to == "keep.txt" ? "kept" : "", dir.Read("secret/" + to));
    std::vector<std::string> secret{"keep.txt"};
    if (saved && to != "keep.txt") secret.push_back(to);
    EXPECT_EQ(secret, NamesIn(dir.Native("secret")));
    EXPECT_EQ(std::vector<std::string>{"out.csv"}, NamesIn(dir.Native("stk")));
  }
}

// Where the file system has no unnamed files the new file has a hidden
// name beside the target while written; the name is gone after the save,
// whether it succeeded or failed.
TEST(SaveFileAtomically, WithoutUnnamedFilesAHiddenNameIsUsedAndRemoved) {
  ScratchFolder dir;
  dir.Write("doc", "old");
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    if (!RefuseUnnamedFiles()) return std::string("!seccomp");
    std::string report;
    for (const char* name : {"doc", "new"}) {
      for (const bool ok : {false, true}) {
        const bool saved = SaveFileAtomically(dir.Wide(name), [&](PosixFile& f) {
          report += NameOf(f.fd()).substr(0, 2 + std::string(name).size()) + " ";
          return ok && WriteNew(f);
        });
        report += saved ? "saved\n" : "failed\n";
      }
    }
    return report;
  });
  if (run.text == "!seccomp") GTEST_SKIP() << "no seccomp filter here";
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(".doc. failed\n.doc. saved\n.new. failed\n.new. saved\n", run.text);
  EXPECT_EQ("new", dir.Read("doc"));
  EXPECT_EQ("new", dir.Read("new"));
  EXPECT_EQ(std::vector<std::string>({"doc", "new"}), dir.Names());
}

// exit() in the middle of a save removes the hidden name with the private
// folder.
TEST(SaveFileAtomically, AnExitRemovesTheHiddenName) {
  ScratchFolder dir, base;
  dir.Write("doc", "old");
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    if (!RefuseUnnamedFiles()) return std::string("!seccomp");
    ::setenv("TMPDIR", base.path().c_str(), 1);
    ProcessTempFolder().Path();
    SaveFileAtomically(dir.Wide("doc"), [](PosixFile& f) {
      if (WriteNew(f)) ::exit(3);
      return false;
    });
    return std::string("!not ended");
  });
  if (run.text == "!seccomp") GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ("", run.text);
  EXPECT_EQ("old", dir.Read("doc"));
  EXPECT_EQ(std::vector<std::string>{"doc"}, dir.Names());
}

// The target's folder is opened once: its owner swapping it for a link to
// a folder only root may enter while root saves cannot move the file
// there, whether the new file has a name while written or not.
TEST(SaveFileAtomically, AFolderSwappedForALinkCannotRedirectTheFile) {
  const bool root = ::geteuid() == 0;
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    ScratchFolder dir;
    ASSERT_EQ(0, ::mkdir(dir.Native("box").c_str(), 0755));
    ASSERT_EQ(0, ::mkdir(dir.Native("shut").c_str(), 0700));
    dir.Write("box/doc", "old");
    if (root) {
      ASSERT_EQ(0, ::chown(dir.Native("box").c_str(), 65534, 65534));
      ASSERT_EQ(0, ::chown(dir.Native("box/doc").c_str(), 65534, 65534));
    }
    const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
      if (named && !RefuseUnnamedFiles()) return std::string("!seccomp");
      const bool saved = SaveFileAtomically(dir.Wide("box/doc"), [&](PosixFile& f) {
        if (::rename(dir.Native("box").c_str(), dir.Native("moved").c_str()) != 0 ||
            ::symlink(dir.Native("shut").c_str(), dir.Native("box").c_str()) != 0)
          return false;
        return WriteNew(f);
      });
      return std::string(saved ? "saved" : "failed");
    });
    if (run.text == "!seccomp") GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ("saved", run.text);
    EXPECT_EQ(static_cast<mode_t>(S_IFLNK), KindOf(dir.Native("box")));
    EXPECT_EQ(std::vector<std::string>{}, NamesIn(dir.Native("shut")));
    EXPECT_EQ(std::vector<std::string>{"doc"}, NamesIn(dir.Native("moved")));
    EXPECT_EQ("new", dir.Read("moved/doc"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(dir.Native("moved/doc").c_str(), &st));
    if (root) {
      EXPECT_EQ(65534u, st.st_uid);
    }
  }
}

// An output that exists and is not a regular file is written into, never
// replaced; a regular one is replaced whole. The writer is told which.
TEST(WriteOutputFile, WritesIntoWhatIsNotARegularFile) {
  ScratchFolder dir;
  ASSERT_EQ(0, ::mkfifo(dir.Native("fifo").c_str(), 0600));
  dir.Write("out.csv", "earlier");
  dir.Write("log", "");
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string report;
    const auto write = [&](const std::string& path) {
      const bool ok = WriteOutputFile(DecodeOsName(path), [&](PosixFile& f, OutputWay way) {
        report += way == OutputWay::kDirect ? "direct " : "replace ";
        return f.Write("a,b\n", 4) == 4;
      });
      report += ok ? "" : "failed " + std::to_string(errno) + " ";
    };
    std::string got;
    std::thread reader([&] {
      const int fd = ::open(dir.Native("fifo").c_str(), O_RDONLY | O_CLOEXEC);
      char buf[64];
      for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
      if (fd >= 0) ::close(fd);
    });
    write(dir.Native("fifo"));
    reader.join();
    report += "fifo:" + got + "|";

    write("/dev/null");
    report += "null|";

    int pipe[2];
    if (::pipe(pipe) != 0) return std::string("!pipe");
    write("/dev/fd/" + std::to_string(pipe[1]));
    ::close(pipe[1]);
    char buf[64];
    const ssize_t n = ::read(pipe[0], buf, sizeof buf);
    report += "pipe:" + std::string(buf, n > 0 ? static_cast<size_t>(n) : 0) + "|";

    // A file the shell opened for "{ echo; cmd /dev/stdout; echo; } > log":
    // each write goes on where the one before ended, whichever way the
    // descriptor is named, through a link too.
    const int log = ::open(dir.Native("log").c_str(), O_WRONLY | O_CLOEXEC);
    if (log < 0 || ::symlink(("/dev/fd/" + std::to_string(log)).c_str(), dir.Native("to-log").c_str()) != 0)
      return std::string("!log");
    for (const std::string& name : {"/proc/self/fd/" + std::to_string(log), "/dev/fd/" + std::to_string(log),
                                    dir.Native("to-log")}) {
      if (::write(log, "line\n", 5) != 5) return std::string("!log");
      write(name);
    }
    ::close(log);
    report += "log|";
    write("/dev/fd/" + std::to_string(log));

    write(dir.Native("out.csv"));
    return report;
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("direct fifo:a,b\n|direct null|direct pipe:a,b\n|direct direct direct log|failed " +
                std::to_string(EBADF) + " replace ",
            run.text);
  EXPECT_EQ(static_cast<mode_t>(S_IFIFO), KindOf(dir.Native("fifo")));
  EXPECT_EQ(static_cast<mode_t>(S_IFCHR), KindOf("/dev/null"));
  EXPECT_EQ("line\na,b\nline\na,b\nline\na,b\n", dir.Read("log"));
  EXPECT_EQ("a,b\n", dir.Read("out.csv"));
  EXPECT_EQ(std::vector<std::string>({"fifo", "log", "out.csv", "to-log"}), dir.Names());
}

// Standard output, however named, is written through the descriptor
// itself: known by what the name leads to where /proc is there, by the
// name where it is not. On a file the caller writes around the output
// each write goes on where the one before ended and the file is not
// replaced; on a pipe the output goes down the pipe.
TEST(WriteOutputFile, StandardOutputHoweverNamedIsWrittenThrough) {
  ScratchFolder dir;
  ASSERT_EQ(0, ::symlink("/dev/stdout", dir.Native("to-stdout").c_str()));
  const std::string kNames[] = {"/dev/stdout",     "/dev/fd/1",  "/dev/fd/./1",          "/dev//fd/1",
                                "/proc/self/fd/1", "/dev//fd/./1", "/proc/thread-self/fd/1", dir.Native("to-stdout")};
  for (const bool proc : {true, false}) {
    if (!proc && ::geteuid() != 0) GTEST_SKIP() << "needs root to unmount /proc in a namespace";
    for (const std::string& name : kNames) {
      SCOPED_TRACE(name + (proc ? "" : ", without /proc"));
      dir.Write("log", "");
      const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
        if (!proc) {
          if (const std::string failed = WithoutProc(); !failed.empty()) return failed;
        }
        std::string report;
        const auto write = [&] {
          const bool ok = WriteOutputFile(DecodeOsName(name), [](PosixFile& f, OutputWay way) {
            return way == OutputWay::kDirect && f.Write("a,b\n", 4) == 4;
          });
          if (!ok) report += "failed: " + std::string(::strerror(errno)) + "\n";
        };
        const int log = ::open(dir.Native("log").c_str(), O_WRONLY | O_CLOEXEC);
        if (log < 0 || ::dup2(log, 1) != 1 || ::write(1, "header\n", 7) != 7) return std::string("!log");
        write();
        if (::write(1, "footer\n", 7) != 7) return std::string("!log");
        ::close(log);
        int pipe[2];
        if (::pipe(pipe) != 0 || ::dup2(pipe[1], 1) != 1) return std::string("!pipe");
        ::close(pipe[1]);
        write();
        ::close(1);
        char buf[64];
        const ssize_t n = ::read(pipe[0], buf, sizeof buf);
        return report + "pipe: " + std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
      });
      if (run.text.rfind("!", 0) == 0) GTEST_SKIP() << run.text.substr(1);
      EXPECT_EQ("pipe: a,b\n", run.text);
      EXPECT_EQ("header\na,b\nfooter\n", dir.Read("log"));
      EXPECT_EQ(std::vector<std::string>({"log", "to-stdout"}), dir.Names());
    }
  }
}

// A socket cannot be opened and a folder cannot be written: both are
// refused as they are, the writer not called.
TEST(WriteOutputFile, RefusesASocketAndAFolder) {
  ScratchFolder dir;
  ASSERT_EQ(0, ::mkdir(dir.Native("folder").c_str(), 0755));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sockPath = dir.Native("sock");
  ASSERT_LT(sockPath.size(), sizeof address.sun_path);
  sockPath.copy(address.sun_path, sockPath.size());
  ASSERT_EQ(0, ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address));
  for (const auto& [name, error] : {std::pair<const char*, int>{"sock", ENXIO}, {"folder", EISDIR}}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(WriteOutputFile(dir.Wide(name), [](PosixFile&, OutputWay) {
      ADD_FAILURE() << "writer called";
      return true;
    }));
    EXPECT_EQ(error, errno);
  }
  ::close(sock);
  EXPECT_EQ(static_cast<mode_t>(S_IFSOCK), KindOf(sockPath));
  EXPECT_EQ(std::vector<std::string>({"folder", "sock"}), dir.Names());
}

// The check a long job makes before it ends in a save: the save's own
// rules, links followed as the save follows them.
TEST(CanBeginAtomicSave, TellsWhatTheSaveWouldRefuse) {
  ScratchFolder dir;
  dir.Write("doc", "x");
  dir.Write("kept", "x");
  ASSERT_EQ(0, ::chmod(dir.Native("kept").c_str(), 0444));
  ASSERT_EQ(0, ::symlink(dir.Native("doc").c_str(), dir.Native("link").c_str()));
  ASSERT_EQ(0, ::symlink(dir.Native("kept").c_str(), dir.Native("kept-link").c_str()));
  ASSERT_EQ(0, ::symlink("new.hdxc", dir.Native("dangling").c_str()));
  ASSERT_EQ(0, ::symlink("loop", dir.Native("loop").c_str()));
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
      {dir.Native("dangling"), 0},
      {dir.Native("loop"), ELOOP},
      {dir.Native("folder"), EISDIR},
      {dir.Native("folder") + "/", EISDIR},
      {dir.Native("fifo"), ENXIO},
      {"/dev/null", ENXIO},
      {"/dev/stdout", ENXIO},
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
  EXPECT_EQ((std::vector<std::string>{"dangling", "doc", "fifo", "folder", "kept", "kept-link", "link", "loop"}),
            dir.Names());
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

// In a sticky folder the kernel lets a file be renamed over only by its
// owner, the folder's owner or a holder of CAP_FOWNER (root who has given
// it up is refused too): the check refuses with EPERM exactly where the
// save's rename fails, and nothing is written. A new name there is made
// by anyone who may write the folder.
TEST(CanBeginAtomicSave, AnotherUsersFileInAStickyFolderIsRefusedAsTheRenameWouldBe) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders and files to other users";
  const struct {
    mode_t mode;       // of the folder
    uid_t folder;      // its owner
    uid_t file;        // the owner of doc; this process is root
    bool fowner;       // CAP_FOWNER kept
    const char* name;  // in the folder: "doc" is there, "new" is not
    int error;         // 0: saved
  } kCases[] = {
      {01777, 65534, 65533, false, "doc", EPERM}, {01777, 65534, 65533, true, "doc", 0},
      {01777, 65534, 0, false, "doc", 0},         {01777, 0, 65533, false, "doc", 0},
      {01777, 65534, 65533, false, "new", 0},     {00777, 65534, 65533, false, "doc", 0},
      {01775, 65534, 65533, false, "doc", EPERM},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << std::dec << " " << c.folder << " " << c.file << " "
                                    << (c.fowner ? "CAP_FOWNER " : "") << c.name);
    ScratchFolder dir;
    ASSERT_EQ(0, ::mkdir(dir.Native("stk").c_str(), 0700));
    dir.Write("stk/doc", "old");
    ASSERT_EQ(0, ::chown(dir.Native("stk/doc").c_str(), c.file, c.file));
    ASSERT_EQ(0, ::chmod(dir.Native("stk/doc").c_str(), 0666));
    ASSERT_EQ(0, ::chown(dir.Native("stk").c_str(), c.folder, c.folder));
    ASSERT_EQ(0, ::chmod(dir.Native("stk").c_str(), c.mode));
    const std::wstring path = dir.Wide("stk/" + std::string(c.name));
    const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
      if (!c.fowner) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0) return std::string("!capget");
        data[CAP_TO_INDEX(CAP_FOWNER)].effective &= ~CAP_TO_MASK(CAP_FOWNER);
        if (::syscall(SYS_capset, &header, data) != 0) return std::string("!capset");
      }
      errno = 0;
      const int check = CanBeginAtomicSave(path) ? 0 : errno;
      const int save = SaveFileAtomically(path, WriteNew) ? 0 : errno;
      return std::to_string(check) + " " + std::to_string(save);
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(std::to_string(c.error) + " " + std::to_string(c.error), run.text);
    EXPECT_EQ(c.error != 0 || std::string(c.name) != "doc" ? "old" : "new", dir.Read("stk/doc"));
  }
}

}  // namespace
}  // namespace platform
