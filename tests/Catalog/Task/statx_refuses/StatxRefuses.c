// Preloaded into hdx-scan by the scan tool's tests: statx of an entry whose
// last path part is HDX_STATX_REFUSE fails with EACCES, as another user's
// FUSE mount point answers even root, so the entry cannot be looked at on
// every run while its folder lists and searches as usual. The first statx
// of an entry named HDX_STATX_RENAME_AT renames HDX_STATX_RENAME_FROM to
// HDX_STATX_RENAME_TO before it looks, as a user renaming the scanned
// folder while the walk goes.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static int Named(const char* path, const char* variable) {
  const char* name = getenv(variable);
  if (name == NULL || *name == '\0') return 0;
  const char* slash = strrchr(path, '/');
  return strcmp(slash != NULL ? slash + 1 : path, name) == 0;
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* out) {
  static int renamed = 0;
  if (Named(path, "HDX_STATX_REFUSE")) {
    errno = EACCES;
    return -1;
  }
  if (Named(path, "HDX_STATX_RENAME_AT") && !__atomic_exchange_n(&renamed, 1, __ATOMIC_SEQ_CST)) {
    const char* from = getenv("HDX_STATX_RENAME_FROM");
    const char* to = getenv("HDX_STATX_RENAME_TO");
    if (from != NULL && to != NULL) rename(from, to);
  }
  int (*real)(int, const char*, int, unsigned int, struct statx*) =
      (int (*)(int, const char*, int, unsigned int, struct statx*))dlsym(RTLD_NEXT, "statx");
  return real(dirfd, path, flags, mask, out);
}
