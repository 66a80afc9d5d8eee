// The tools that change a document, with few descriptors left to them
// (prlimit --nofile), from where they cannot start to where they finish:
// every run ends, with exit 0 and its work saved, or with exit 1 and the
// reason on standard error, the document as it was and no lock file left.
// A sanitizer build cannot run them (see the skip below).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "WriterRunChecks.h"
#include "support/deadline.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tool_path.h"

namespace hdxtest {
namespace {

// The descriptors a program started now inherits: the runner of the tests
// may pass on more than the standard three, and each takes a place below
// the limit.
int InheritedDescriptors() {
  int count = 0;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(fds);
    while (const dirent* e = ::readdir(fds)) {
      if (e->d_name[0] == '.') continue;
      const int fd = std::atoi(e->d_name);
      const int flags = ::fcntl(fd, F_GETFD);
      if (fd != own && flags >= 0 && !(flags & FD_CLOEXEC)) ++count;
    }
    ::closedir(fds);
  }
  return std::max(count, 3);
}

TEST(ToolsShortOfDescriptors, EveryWriterEndsSavedOrToldAndLeavesNoLock) {
  if (kSanitizerBuild)
    GTEST_SKIP() << "the sanitizers' checks need descriptors of their own: UndefinedBehaviorSanitizer looks at "
                    "each vtable through a pipe, and without one takes every object for a broken one";
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "needs prlimit";
  TempDir dir;
  for (const char* tree : {"A", "E"}) {
    ASSERT_EQ(0, mkdir(dir.File(tree).c_str(), 0755));
    dir.Write(std::string(tree) + "/" + tree + ".txt", tree);
  }
  dir.Write("in.csv", "Dir,Name,Size,Catalog,CatalogID,\r\n\"\",\"old.txt\",3,\"Old\",1,\r\n");
  const std::string doc = dir.File("doc.hdxc");
  const std::string lock = dir.File(".doc.hdxc.lock");
  ASSERT_EQ(0, RunProgram({ToolPath("hdx-scan"), doc, dir.File("A")}).exitCode);
  const std::string made = ReadAll(doc);

  const struct {
    const char* name;
    std::vector<std::string> args;
    bool fresh;  // into a document not there yet
  } writers[] = {
      {"hdx-scan", {doc, dir.File("A")}, true},
      {"hdx-scan", {"--update", doc, dir.File("A")}, false},
      {"hdx-import", {"csv", dir.File("in.csv"), doc}, false},
      {"hdx-search", {"--scan", dir.File("E"), "--save", doc, "E.txt"}, false},
  };
  for (const auto& writer : writers) {
    int told = 0, saved = 0;
    // From where the loader has just room for the libraries to where the
    // work is done: 8 to 20 in a process that inherits three.
    for (int free = 5; free <= 17; ++free) {
      const int descriptors = InheritedDescriptors() + free;
      SCOPED_TRACE(std::string(writer.name) + (writer.fresh ? " (new)" : "") + " at " + std::to_string(descriptors) +
                   " descriptors");
      if (writer.fresh)
        ::unlink(doc.c_str());
      else
        dir.Write("doc.hdxc", made);
      const std::string before = writer.fresh ? std::string() : made;
      dir.Write("A/changed.txt", std::to_string(descriptors));
      std::vector<std::string> argv = {"/usr/bin/prlimit", "--nofile=" + std::to_string(descriptors),
                                       ToolPath(writer.name)};
      argv.insert(argv.end(), writer.args.begin(), writer.args.end());
      const ProgramRun run = RunProgram(argv);
      ASSERT_NE(-1, run.exitCode) << "ended by a signal, or killed waiting\n" << run.err;
      ++(ExpectSavedOrTold(run, doc, before, lock) ? saved : told);
    }
    // The range reaches from too few descriptors to enough.
    EXPECT_GT(told, 0) << writer.name;
    EXPECT_GT(saved, 0) << writer.name;
  }
}

}  // namespace
}  // namespace hdxtest
