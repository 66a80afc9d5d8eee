#include "support/unprivileged_child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace hdxtest {
namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

std::string InUnprivilegedChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "!pipe";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "!fork";
  if (child == 0) {
    close(fds[0]);
    std::string report;
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                           setresuid(kNobody, kNobody, kNobody) != 0)) {
      report = "!setuid";
    } else {
      report = body();
    }
    (void)!write(fds[1], report.data(), report.size());
    _exit(0);  // the parent's buffers and test state are not the child's to flush
  }
  close(fds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "!child ended abnormally";
  return report;
}

}  // namespace hdxtest
