#include "support/deadline.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/temp_dir.h"

extern char** environ;

namespace hdxtest {
namespace {

using std::chrono::seconds;
using ::testing::HasSubstr;

TEST(Deadline, AProgramStillRunningAtItsDeadlineIsKilledAndFailsTheCase) {
  ProgramRun run;
  EXPECT_NONFATAL_FAILURE(run = RunProgram({"/bin/sleep", "1000"}, seconds(1)),
                          "/bin/sleep 1000: still running at its deadline of 1 s, killed");
  EXPECT_TRUE(run.killed);
  EXPECT_EQ(SIGKILL, run.signal);
  EXPECT_EQ(-1, run.exitCode);
}

// A FIFO that the programs a case starts hold open for writing: it reads
// its end once every one of them is gone.
struct Fifo {
  Fifo() = default;
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  TempDir dir;
  std::string path = dir.File("fifo");
  int fd = mkfifo(path.c_str(), 0600) == 0 ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  ~Fifo() {
    if (fd >= 0) close(fd);
  }

  // What was written until its end; `ended` false when a writer still held
  // it after a while (a guard, not a measure: it is gone already or never).
  std::string ReadToEnd(bool* ended) const {
    std::string said;
    *ended = false;
    const auto until = std::chrono::steady_clock::now() + seconds(30);
    while (!*ended && std::chrono::steady_clock::now() < until) {
      pollfd readable = {fd, POLLIN, 0};
      if (poll(&readable, 1, 1000) <= 0) continue;
      char buffer[64];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) said.append(buffer, static_cast<size_t>(n));
      *ended = n == 0;
    }
    return said;
  }
};

// A wrapper's children go with it: the shell's child holds a FIFO open
// until it ends.
TEST(Deadline, TheWholeProcessGroupIsKilled) {
  const Fifo fifo;
  ASSERT_LE(0, fifo.fd);
  EXPECT_NONFATAL_FAILURE(
      RunProgram({"/bin/sh", "-c", "sh -c 'echo $$; exec sleep 1000' > \"$1\" & wait", "sh", fifo.path}, seconds(2)),
      "still running at its deadline of 2 s, killed");
  bool ended = false;
  const std::string said = fifo.ReadToEnd(&ended);
  const pid_t child = std::atoi(said.c_str());
  ASSERT_LT(0, child) << said;
  EXPECT_TRUE(ended) << "the shell's child " << child << " outlived it";
  if (!ended) kill(child, SIGKILL);
}

// A forked child of the test leads no group of its own: it alone is killed.
TEST(Deadline, AForkedChildStillRunningIsKilledAlone) {
  const pid_t child = fork();
  ASSERT_LE(0, child);
  if (child == 0) {
    pause();
    _exit(0);
  }
  ChildEnd end;
  EXPECT_NONFATAL_FAILURE(end = AwaitChild(child, "the paused child", seconds(1)),
                          "the paused child: still running at its deadline of 1 s, killed");
  EXPECT_TRUE(end.killed);
  EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGKILL) << end.status;
}

TEST(Deadline, AProgramThatEndsInTimeIsNotKilled) {
  const ProgramRun run = RunProgram({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, seconds(60));
  EXPECT_FALSE(run.killed);
  EXPECT_EQ(3, run.exitCode);
  EXPECT_EQ(0, run.signal);
  EXPECT_EQ("out\n", run.out);
  EXPECT_EQ("err\n", run.err);
}

// Run only by the case below, in a test program of its own. It hangs
// beside a program that never ends, which leads a process group with a
// child of its own, and a forked child; each holds the FIFO the
// environment names open for writing.
TEST(Deadline, DISABLED_ACaseThatHangs) {
  SetCaseDeadline(seconds(1));
  const char* fifo = std::getenv("HDX_TEST_HANG_FIFO");
  ASSERT_NE(nullptr, fifo);
  const int fd = open(fifo, O_WRONLY);  // inherited by all it starts
  ASSERT_LE(0, fd);
  if (fork() == 0) {
    pause();
    _exit(0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  const char* argv[] = {"/bin/sh", "-c", "sleep 1000 & exec sleep 1000", nullptr};
  pid_t program = 0;
  ASSERT_EQ(0, posix_spawn(&program, argv[0], nullptr, &attributes, const_cast<char**>(argv), environ));
  posix_spawnattr_destroy(&attributes);
  for (;;) std::this_thread::sleep_for(seconds(1000));
}

// A wait that would outlast its case ends before the case's deadline, so
// the case fails naming it.
TEST(Deadline, AProgramOutlastingItsCaseIsKilledBeforeTheCaseDeadline) {
  SetCaseDeadline(kStepMargin + seconds(1));
  ProgramRun run;
  EXPECT_NONFATAL_FAILURE(run = RunProgram({"/bin/sleep", "1000"}, seconds(1000)),
                          "/bin/sleep 1000: still running at its deadline of");
  EXPECT_TRUE(run.killed);
}

TEST(Deadline, ACaseRunningPastItsDeadlineEndsTheProgramNamingItAndWhatItStarted) {
  const Fifo fifo;
  ASSERT_LE(0, fifo.fd);
  const ProgramRun run = RunProgram(
      {"/usr/bin/env", "HDX_TEST_HANG_FIFO=" + fifo.path, std::filesystem::read_symlink("/proc/self/exe").string(),
       "--gtest_also_run_disabled_tests", "--gtest_filter=Deadline.DISABLED_ACaseThatHangs"});
  EXPECT_FALSE(run.killed);
  // By SIGABRT, or by a sanitizer's report of it.
  EXPECT_TRUE(run.signal == SIGABRT || run.exitCode > 0) << run.exitCode << " " << run.signal;
  EXPECT_THAT(run.err, HasSubstr("Deadline.DISABLED_ACaseThatHangs: still running at its deadline of 1 s, aborted"));
  bool ended = false;
  fifo.ReadToEnd(&ended);
  EXPECT_TRUE(ended) << "what the aborted case started still runs";
}

}  // namespace
}  // namespace hdxtest
