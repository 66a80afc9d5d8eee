// Preloaded into hdx-scan by the scan tool's tests: statx of an entry whose
// last path part is HDX_STATX_REFUSE fails with EACCES, as another user's
// FUSE mount point answers even root, so the entry cannot be looked at on
// every run while its folder lists and searches as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* out) {
  const char* refused = getenv("HDX_STATX_REFUSE");
  if (refused != NULL && *refused != '\0') {
    const char* slash = strrchr(path, '/');
    if (strcmp(slash != NULL ? slash + 1 : path, refused) == 0) {
      errno = EACCES;
      return -1;
    }
  }
  int (*real)(int, const char*, int, unsigned int, struct statx*) =
      (int (*)(int, const char*, int, unsigned int, struct statx*))dlsym(RTLD_NEXT, "statx");
  return real(dirfd, path, flags, mask, out);
}
