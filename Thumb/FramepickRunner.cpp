/*
 * Builds Framepick's argument vector and a trace line, then spawns it by absolute path with
 * posix_spawn. It runs in its own process group, with stdin from /dev/null and default signals,
 * and is waited for under a deadline. The wait sleeps on a pidfd where one can be opened and
 * otherwise checks waitpid every 5 ms. Past the deadline the group and the child are killed and
 * reaped. Exit statuses become FramepickRun values, and exit codes map to log lines through
 * framepick's name table.
 */
#include "Thumb/FramepickRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iterator>
#include <thread>

#include "Framepick/ExitCodes.h"
#include "libfqx/text/fqx_convert.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/program_paths.h"

extern char** environ;

namespace hdx {
namespace {

// Framepick reads anything starting with "-" as an option.
std::string AsValue(const std::wstring& path) {
  // e.g. "-clip.mp4" becomes "./-clip.mp4", the same file relative to the working folder, which is
  // no longer read as an option.
  std::string bytes = platform::EncodeOsName(path);
  if (!bytes.empty() && bytes[0] == '-') bytes.insert(0, "./");
  return bytes;
}

// A death by signal takes 128 + the signal, e.g. SIGKILL (9) gives 137.
FramepickRun FromStatus(int status) {
  FramepickRun run;
  if (WIFEXITED(status)) {
    run.outcome = FramepickOutcome::Exited;
    run.exitCode = static_cast<unsigned>(WEXITSTATUS(status));
  } else {
    run.outcome = FramepickOutcome::Signalled;
    run.exitCode = 128u + static_cast<unsigned>(WTERMSIG(status));
  }
  return run;
}

// The child's status once it ended; false while it runs.
bool Reaped(pid_t pid, int* status, bool block) {
  // Retries on EINTR; any other error, such as ECHILD, ends the wait with status 0, which
  // FromStatus reads as exit code 0.
  for (;;) {
    const pid_t r = ::waitpid(pid, status, block ? 0 : WNOHANG);
    if (r == pid) return true;
    if (r == 0) return false;
    if (errno != EINTR) {
      *status = 0;  // reaped elsewhere: nothing more to learn
      return true;
    }
  }
}

// Waits for the child to end within `waitMs`; true with its status.
bool WaitForChild(pid_t pid, int waitMs, int* status) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
#ifdef SYS_pidfd_open
  // The pidfd becomes readable when the child ends, so poll sleeps until the exit or the deadline
  // instead of waking every few milliseconds.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    bool pollFailed = false;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{pidfd, POLLIN, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left));
      // A readable pidfd means the child ended; Reaped then collects it without blocking.
      if (r > 0) break;
      if (r < 0 && errno != EINTR) {
        pollFailed = true;
        break;
      }
    }
    ::close(pidfd);
    // When poll itself failed, the loop below takes over for whatever time is left.
    if (!pollFailed) return Reaped(pid, status, false);
  }
#endif
  // Without pidfd: look every few milliseconds.
  for (;;) {
    if (Reaped(pid, status, false)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::vector<std::string> FramepickArguments(const FramepickRequest& r) {
  return {platform::EncodeOsName(r.program),
          AsValue(r.video),
          "-o",
          AsValue(r.outputFolder),
          "-n",
          std::to_string(r.frameCount),
          "--width",
          std::to_string(r.width),
          "--height",
          std::to_string(r.height),
          "--interval",
          std::to_string(r.interval)};
}

std::wstring FramepickCommandLine(const FramepickRequest& r) {
  return fqx::FormatString(L"%s \"%s\" -o \"%s\" -n %d --width %d --height %d --interval %d", r.program.c_str(),
                           r.video.c_str(), r.outputFolder.c_str(), r.frameCount, r.width, r.height, r.interval);
}

FramepickRun RunFramepick(const FramepickRequest& request, int waitMs) {
  FramepickRun run;
  // posix_spawn does not search PATH, so only an absolute path is tried; anything else reports
  // ENOENT with outcome NotStarted.
  if (request.program.empty() || request.program[0] != L'/') {
    run.error = ENOENT;
    return run;
  }
  std::vector<std::string> args = FramepickArguments(request);
  std::vector<char*> argv;
  // argv points into args, which must outlive the posix_spawn call.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // No input; signals as a fresh program has them; a group of its own so
  // the deadline can take down anything it started.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Nothing of ours is handed down, whoever opened it without O_CLOEXEC.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // An empty mask and all signals at default keep masks or ignored signals of this process from
  // reaching the child.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Group 0 makes the child lead a new group whose id is its pid, which kill(-pid) then reaches.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (rc != 0) {
    run.error = rc;
    return run;
  }

  int status = 0;
  // A negative wait counts as 0, so the child is checked once before being killed.
  if (WaitForChild(pid, waitMs < 0 ? 0 : waitMs, &status)) return FromStatus(status);
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  // A blocking reap after SIGKILL leaves no zombie.
  Reaped(pid, &status, true);
  run.outcome = FramepickOutcome::TimedOut;
  run.exitCode = kFramepickStillActive;
  return run;
}

std::wstring FramepickExitLine(unsigned code, const std::wstring& video) {
  if (code == 0) return {};
  // Codes from 1 to the table size index its names, e.g. code 3 uses kExitCodeNames[2].
  if (code <= std::size(framepick::kExitCodeNames))
    return L"Framepick > " + fqx::AsciiToWide(framepick::kExitCodeNames[code - 1]);
  return fqx::FormatString(L"error: Framepick exit code = %u (%s)", code, video.c_str());
}

std::wstring DefaultFramepickPath() {
  const std::wstring folder = platform::ProgramFolder();
  // An empty path later makes RunFramepick fail with ENOENT.
  return folder.empty() ? std::wstring() : folder + L"/Framepick";
}

}  // namespace hdx
