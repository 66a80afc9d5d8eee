// Takes the writers' lock of PATH, with no private folder made before,
// says "locked" and waits to be ended by a signal.
#include <stdio.h>
#include <unistd.h>

#include "platform/file_lock.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  platform::FileLock lock;
  if (lock.Lock(argv[1], false) != platform::FileLock::Result::kLocked) return 1;
  printf("locked\n");
  fflush(stdout);
  for (;;) ::pause();
}
