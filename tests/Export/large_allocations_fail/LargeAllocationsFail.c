// Preloaded into a tool by the tests of running out of memory: with
// HDX_LARGEST_ALLOCATION set to a number of bytes, every malloc, calloc,
// realloc and aligned allocation larger than that fails with ENOMEM, as
// they do when the address space is nearly used up and only small blocks
// still fit. (A program built with AddressSanitizer keeps its own malloc:
// its max_allocation_size_mb does the same.)
#define _GNU_SOURCE
#include <errno.h>
#include <stdlib.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

static int TooLarge(size_t size) {
  static size_t limit = 0;
  if (limit == 0) {
    const char* text = getenv("HDX_LARGEST_ALLOCATION");
    limit = text != NULL && atoll(text) > 0 ? (size_t)atoll(text) : (size_t)-1;
  }
  if (size <= limit) return 0;
  errno = ENOMEM;
  return 1;
}

void* malloc(size_t size) { return TooLarge(size) ? NULL : __libc_malloc(size); }

void* calloc(size_t count, size_t size) {
  return count != 0 && TooLarge(size > (size_t)-1 / count ? (size_t)-1 : count * size) ? NULL
                                                                                         : __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) { return TooLarge(size) ? NULL : __libc_realloc(p, size); }

void* memalign(size_t alignment, size_t size) { return TooLarge(size) ? NULL : __libc_memalign(alignment, size); }

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (TooLarge(size)) return ENOMEM;
  void* p = __libc_memalign(alignment, size);
  if (p == NULL) return ENOMEM;
  *out = p;
  return 0;
}
