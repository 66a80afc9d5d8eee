/*
 * Formats printf-style text into a 1024-byte stack buffer and passes it to Write, falling back to
 * an exact-size heap buffer when the output is longer.
 */
#include "libfqx/devctl/fqx_text_stream.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace libfqx_devctl {

void TextStreamBase::Printf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  // A second argument list is needed because the first is used up by the sizing pass.
  va_copy(again, args);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof buffer) {
    va_end(again);
    Write(buffer);
    return;
  }
  std::vector<char> heap(static_cast<size_t>(n) + 1);
  std::vsnprintf(heap.data(), heap.size(), format, again);
  va_end(again);
  Write(heap.data());
}

}  // namespace libfqx_devctl
