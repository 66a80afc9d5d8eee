/*
 * Runs an absolute-path program with posix_spawn, with its standard input and error on /dev/null
 * and its standard output on a close-on-exec pipe, in a process group of its own with a cleared
 * signal mask and default signal actions. The parent reads the pipe until end of output, the
 * shared deadline or the output cap. It then polls for the child's exit until that same deadline.
 * On timeout or overflow the whole group is killed, the child is reaped and any output is dropped.
 */
#include "libfqx/codec/fqx_child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/posix_file.h"

// Passed to posix_spawn so the child inherits the parent's environment.
extern char** environ;

namespace fqx {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped at 0 because a negative timeout would make poll wait with no limit.
  return left > 0 ? static_cast<int>(left) : 0;
}

void Reap(pid_t pid, int* status) {
  // Retries only on EINTR; any other error ends the wait.
  while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

// The child leads its own group, so this also ends whatever it started.
void KillAndReap(pid_t pid) {
  kill(-pid, SIGKILL);
  int status = 0;
  Reap(pid, &status);
}

// Owns the spawn file actions and attributes for one posix_spawn call and destroys them when it
// goes out of scope.
class SpawnSetup {
 public:
  explicit SpawnSetup(int outputFd) {
    posix_spawn_file_actions_init(&m_actions);
    posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The dup2 copy on standard output does not keep the pipe's close-on-exec flag, so only this
    // copy survives exec.
    posix_spawn_file_actions_adddup2(&m_actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&m_attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&m_attr, &none);
    posix_spawnattr_setsigdefault(&m_attr, &all);
    // Group 0 makes the child's pid its group id, which kill(-pid) in KillAndReap relies on.
    posix_spawnattr_setpgroup(&m_attr, 0);
    posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &m_actions; }
  const posix_spawnattr_t* attr() const { return &m_attr; }

 private:
  posix_spawn_file_actions_t m_actions;
  posix_spawnattr_t m_attr;
};

}  // namespace

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, int deadlineMs,
                  size_t maxOutput) {
  ChildRun run;
  if (program.empty() || program[0] != '/') return run;
  int fds[2];
  // Close-on-exec keeps both ends out of any other process this program starts.
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  fds[0] = platform::AboveStandardDescriptors(fds[0]);
  fds[1] = platform::AboveStandardDescriptors(fds[1]);
  // A negative result from either move counts as failure, and whichever end is still valid is
  // closed.
  if (fds[0] < 0 || fds[1] < 0) {
    if (fds[0] >= 0) close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
    return run;
  }

  std::vector<char*> argv;
  // argv[0] is the program path. The strings outlive the spawn, and the const_cast only fits
  // posix_spawn's signature.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // One deadline covers both reading and waiting: with 5000 ms, a child that writes for 4 s has 1
  // s left to exit.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
  pid_t pid = -1;
  int spawned;
  {
    SpawnSetup setup(fds[1]);
    spawned = posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  }
  // The parent's write end must be closed, or read would never see end of output.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return run;
  }

  bool overflow = false;
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // Any poll error other than EINTR ends up as kFailed through the overflow flag.
      timedOut = ready == 0;
      overflow = ready < 0;
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of output (or a broken pipe)
    // Checked before appending, so the output never passes the cap. With a cap of 10000, 8192
    // bytes held and 4096 more read, the sum is 12288 and the run fails.
    if (run.output.size() + static_cast<size_t>(n) > maxOutput) {
      overflow = true;
      break;
    }
    run.output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);

  if (timedOut || overflow) {
    KillAndReap(pid);
    run.outcome = timedOut ? ChildRun::Outcome::kTimedOut : ChildRun::Outcome::kFailed;
    run.output.clear();
    return run;
  }
  // The output is closed; the child may still linger until the deadline.
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs, so the loop sleeps 2 ms between checks until the
    // deadline.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return run;  // reaped by someone else
    if (MillisecondsLeft(deadline) == 0) {
      KillAndReap(pid);
      run.outcome = ChildRun::Outcome::kTimedOut;
      run.output.clear();
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A child ended by a signal leaves the outcome kFailed.
  if (!WIFEXITED(status)) return run;
  run.outcome = ChildRun::Outcome::kExited;
  run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace fqx
