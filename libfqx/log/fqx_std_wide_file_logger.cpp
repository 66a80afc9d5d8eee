#include "libfqx/log/fqx_std_wide_file_logger.h"

#include <fcntl.h>

#include <cstring>

#include "platform/codepage.h"

namespace fqx {

FqxStdWideFileLogger::FqxStdWideFileLogger(const wchar_t* path) {
  // Without O_CREAT: the log is written only where the user made the file.
  if (path) m_file.Open(path, O_RDWR);
}

void FqxStdWideFileLogger::Write(const wchar_t* line) {
  if (line) WriteLine(line);
}

void FqxStdWideFileLogger::WriteA(const char* line) {
  if (!line) return;
  std::wstring wide;
  wide.reserve(std::strlen(line));
  for (const char* p = line; *p; ++p) wide.push_back(static_cast<unsigned char>(*p));
  WriteLine(wide);
}

void FqxStdWideFileLogger::WriteLine(const std::wstring& line) {
  if (!IsOpen()) return;
  // UTF-8 cannot fail on any character, so one odd line does not silence
  // the rest; one write per line keeps it whole for readers of the file.
  std::string bytes = platform::WideToUtf8Lossy(line);
  bytes += "\r\n";
  if (m_file.Write(bytes.data(), bytes.size()) < 0) m_failed = true;
}

}  // namespace fqx
