#include "platform/debug_output.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

bool DebugOutputEnabled() {
  static const bool enabled = std::getenv("HDX_DEBUG_OUTPUT") != nullptr;
  return enabled;
}

void OutputDebugText(const char* text) {
  if (!text || !DebugOutputEnabled()) return;
  // One write call keeps lines from different threads whole.
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

}  // namespace platform
