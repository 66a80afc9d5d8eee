// Preloaded into a tool by the interruption tests: the first fsync of a
// save's temporary (a hidden ".name.XXXXXX" file) writes "<pid> <path>\n"
// to the descriptor named by HDX_STOP_REPORT_FD and then waits for ever,
// so the test interrupts the tool at a known point of its save.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int fsync(int fd) {
  const char* report = getenv("HDX_STOP_REPORT_FD");
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (report != NULL && n > 0) {
    path[n] = '\0';
    const char* name = strrchr(path, '/');
    if (name != NULL && name[1] == '.') {
      char line[4200];
      const int length = snprintf(line, sizeof line, "%d %s\n", (int)getpid(), path);
      if (length > 0 && write(atoi(report), line, (size_t)length) == length) {
        for (;;) pause();
      }
    }
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return real(fd);
}
