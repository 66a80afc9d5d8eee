#include "support/guarded_child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "support/child_body.h"

namespace hdxtest {

// Runs a body in a forked child under an alarm, collecting the text it writes through a pipe until
// every write end closes, then reaping the child and judging its exit with CheckChildEnd.
GuardedRun RunGuarded(const std::function<std::string()>& body, unsigned seconds) {
  GuardedRun run;
  int fds[2];
  // Close-on-exec: a program the body starts must not hold the pipe open.
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  // Flushed before the fork so buffered output is not written twice, once by each process.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return run;
  }
  if (child == 0) {
    close(fds[0]);
    alarm(seconds);
    RunChildBody(fds[1], body);
  }
  close(fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.text.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return run;
  run.finished = CheckChildEnd(status, run.text);
  return run;
}

}  // namespace hdxtest
