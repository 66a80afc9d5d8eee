/*
 * Forwards log lines to a file stream that Open can replace at any time; one mutex covers the swap
 * and every write, so no line goes to a stream that is being closed.
 */
#include "libfqx/log/fqx_file_logger.h"

#include <new>

namespace fqx {

FqxFileLogger::~FqxFileLogger() = default;

HRESULT FqxFileLogger::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxFileLogger) return Give(static_cast<FqxObject*>(this), out);
  // The root id also yields the log handler interface.
  if (id == kGuidFqxXLogHandler || id == kGuidRoot)
    return Give(static_cast<FqxXLogHandler*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

bool FqxFileLogger::Open(const wchar_t* path) {
  std::unique_ptr<FqxStdWideFileLogger> file;
  try {
    // Only a failed allocation makes Open return false; a path that cannot be opened still gives a
    // stream and true.
    file.reset(new FqxStdWideFileLogger(path));
  } catch (const std::bad_alloc&) {
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_file.swap(file);
  }
  // `file` now holds the previous stream, closed on leaving.
  return true;
}

void FqxFileLogger::Write(const wchar_t* line) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_file) m_file->Write(line);
}

void FqxFileLogger::WriteA(const char* line) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_file) m_file->WriteA(line);
}

FqxFileLogger* CreateFqxFileLogger(int line, const char* file) {
  return FqxCreate<FqxFileLogger>(line, file);
}

}  // namespace fqx
