// Preloaded into a tool by the interruption tests: the first fsync of a
// save's new file (unnamed, "#<inode> (deleted)" in /proc, or a hidden
// ".name.XXXXXXXX") writes "<pid> <path>\n" to the descriptor named by
// HDX_STOP_REPORT_FD and then waits for ever, so the test interrupts the
// tool at a known point of its save. With HDX_NO_UNNAMED_FILES set, an
// unnamed file (O_TMPFILE) is refused as a file system without them
// refuses it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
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
    if (name != NULL && (name[1] == '.' || name[1] == '#')) {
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

static int OpenAt(const char* symbol, int folder, const char* path, int flags, mode_t mode) {
  if ((flags & __O_TMPFILE) == __O_TMPFILE && getenv("HDX_NO_UNNAMED_FILES") != NULL) {
    errno = EOPNOTSUPP;
    return -1;
  }
  int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, symbol);
  return real(folder, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | __O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenAt("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | __O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenAt("openat64", folder, path, flags, mode);
}
