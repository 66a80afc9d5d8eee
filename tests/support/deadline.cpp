/*
 * Waits for a test's child with a deadline: a pidfd, when the kernel gives one, is polled until
 * StepDeadline's bound. Past it the child, or its whole group, is killed and the case fails, and
 * the child is reaped either way.
 */
#include "support/deadline.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace hdxtest {
namespace {

// False when `until` came before `pid` ended. A kernel without pidfds
// (before Linux 5.3) gives no deadline here: the case's watchdog remains.
bool EndsBy(pid_t pid, std::chrono::steady_clock::time_point until) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;
  int ready = 0;
  do {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd readable = {fd, POLLIN, 0};
    // The time left rounds up to whole milliseconds and is clamped to poll's int range; a bound
    // already past polls with 0.
    ready = ::poll(&readable, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX)));
  } while (ready < 0 && errno == EINTR);
  ::close(fd);
  // Readable or a poll error both count as ended; only a timeout, 0, means the deadline came
  // first.
  return ready != 0;
}

}  // namespace

ChildEnd AwaitChild(pid_t pid, const std::string& what, std::chrono::seconds deadline) {
  ChildEnd end;
  const auto start = std::chrono::steady_clock::now();
  const auto until = StepDeadline(deadline);
  if (!EndsBy(pid, until)) {
    end.killed = true;
    ::kill(::getpgid(pid) == pid ? -pid : pid, SIGKILL);
    const auto waited = std::chrono::round<std::chrono::seconds>(until - start);
    ADD_FAILURE() << what << ": still running at its deadline of " << waited.count() << " s"
                  << (waited < deadline ? " (its case's deadline near)" : "") << ", killed";
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return end;
  end.status = status;
  return end;
}

}  // namespace hdxtest
