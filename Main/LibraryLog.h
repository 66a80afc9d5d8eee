// The program's library log as the application code reaches it. The system
// object installs its log at start; before that, and after it is gone,
// lines go nowhere. Any thread.
#pragma once

#include <string>

namespace fqx {
class FqxLog;
}

namespace hdx {

void SetLibraryLog(fqx::FqxLog* log);
fqx::FqxLog* GetLibraryLog();

// Writes one line to a channel of the library log (LOG_CHANNEL_ERROR,
// LOG_CHANNEL_TRACE, LOG_CHANNEL_INFO).
void LibraryLogLine(int channel, const std::wstring& line);

}  // namespace hdx
