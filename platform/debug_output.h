// The debugger output channel of the Windows program. Here it goes to the
// standard error stream, and only when HDX_DEBUG_OUTPUT is set, so normal
// runs stay quiet. Safe from any thread.
#pragma once

namespace platform {

void OutputDebugText(const char* text);
bool DebugOutputEnabled();

}  // namespace platform
