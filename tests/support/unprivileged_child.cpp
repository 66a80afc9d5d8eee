/*
 * Forks, drops the child to the given uid when root, runs the body there and collects its report
 * through a pipe, read to its end before the child is reaped.
 */
#include "support/unprivileged_child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "support/child_body.h"

namespace hdxtest {
namespace {

// A guard against a body that never ends, far beyond what any body needs.
constexpr unsigned kChildSeconds = 600;

}  // namespace

std::string InUnprivilegedChild(const std::function<std::string()>& body, unsigned uid) {
  int fds[2];
  if (pipe(fds) != 0) return "!pipe";
  // Flushing first keeps buffered output from being written twice, by parent and child.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "!fork";
  if (child == 0) {
    close(fds[0]);
    alarm(kChildSeconds);
    // Groups and gid are set before the uid, which ends the right to change them.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0))
      RunChildBody(fds[1], [] { return std::string("!setuid"); });
    RunChildBody(fds[1], body);
  }
  close(fds[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes once the child's write end closes, which is why the parent closed its own
    // copy above.
    if (n <= 0) break;
    report.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return "!wait";
  if (!CheckChildEnd(status, report)) return "!child ended abnormally: " + report;
  return report;
}

}  // namespace hdxtest
