// The file stream behind a file logger.
#pragma once

#include <string>

#include "platform/posix_file.h"

namespace fqx {

class FqxXFileLogger {
 public:
  virtual void Write(const wchar_t* line) = 0;
  virtual void WriteA(const char* line) = 0;

 protected:
  ~FqxXFileLogger() = default;
};

// Writes lines in UTF-8, each ended by CR LF, to a file that must already
// exist: it is opened for reading and writing, never created and never
// truncated, and written from its start, so bytes beyond the new end stay.
// When the file does not open, or once a write failed, every write does
// nothing. Not locked: its owner serialises the calls.
class FqxStdWideFileLogger final : public FqxXFileLogger {
 public:
  explicit FqxStdWideFileLogger(const wchar_t* path);
  FqxStdWideFileLogger(const FqxStdWideFileLogger&) = delete;
  FqxStdWideFileLogger& operator=(const FqxStdWideFileLogger&) = delete;

  bool IsOpen() const { return m_file.IsOpen() && !m_failed; }

  void Write(const wchar_t* line) override;
  // Each byte is widened as the character of the same number (Latin-1).
  void WriteA(const char* line) override;

 private:
  void WriteLine(const std::wstring& line);

  platform::PosixFile m_file;
  bool m_failed = false;
};

}  // namespace fqx
