#include "support/deadline.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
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

// A wrapper's children go with it: the shell's child holds a FIFO open
// until it ends.
TEST(Deadline, TheWholeProcessGroupIsKilled) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_LE(0, fd);
  EXPECT_NONFATAL_FAILURE(
      RunProgram({"/bin/sh", "-c", "sh -c 'echo $$; exec sleep 1000' > \"$1\" & wait", "sh", fifo}, seconds(2)),
      "still running at its deadline of 2 s, killed");
  std::string said;
  bool ended = false;
  // A guard, not a measure: the child is gone already or never goes.
  const auto until = std::chrono::steady_clock::now() + seconds(30);
  while (!ended && std::chrono::steady_clock::now() < until) {
    pollfd readable = {fd, POLLIN, 0};
    if (poll(&readable, 1, 1000) <= 0) continue;
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) said.append(buffer, static_cast<size_t>(n));
    ended = n == 0;
  }
  close(fd);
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
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_LE(0, fd);
  const ProgramRun run =
      RunProgram({"/usr/bin/env", "HDX_TEST_HANG_FIFO=" + fifo, std::filesystem::read_symlink("/proc/self/exe").string(),
                  "--gtest_also_run_disabled_tests", "--gtest_filter=Deadline.DISABLED_ACaseThatHangs"});
  EXPECT_FALSE(run.killed);
  // By SIGABRT, or by a sanitizer's report of it.
  EXPECT_TRUE(run.signal == SIGABRT || run.exitCode > 0) << run.exitCode << " " << run.signal;
  EXPECT_THAT(run.err, HasSubstr("Deadline.DISABLED_ACaseThatHangs: still running at its deadline of 1 s, aborted"));
  // Every writer gone, the FIFO reads its end at once; a guard, not a
  // measure, as the kill is done before the abort.
  pollfd readable = {fd, POLLIN, 0};
  ASSERT_EQ(1, poll(&readable, 1, 30000)) << "what the aborted case started still runs";
  char byte;
  EXPECT_EQ(0, read(fd, &byte, 1)) << "what the aborted case started still runs";
  close(fd);
}

}  // namespace
}  // namespace hdxtest
