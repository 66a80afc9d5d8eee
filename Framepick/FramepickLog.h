// The optional log file beside the program. Each line is appended as
// UTF-16LE text without a byte-order mark, followed by CR LF in UTF-16LE; the
// file is opened for each line under an exclusive lock and closed again, and
// a line that cannot be written is dropped.
#pragma once

#include <string>
#include <string_view>

namespace framepick {

class FramepickLog {
 public:
  explicit FramepickLog(std::string path) : m_path(std::move(path)) {}

  void Enable() { m_enabled = true; }
  bool enabled() const { return m_enabled; }
  const std::string& path() const { return m_path; }

  // `text` is UTF-8; nothing happens while the log is off.
  void Line(std::string_view text) const;

 private:
  std::string m_path;
  bool m_enabled = false;
};

// The program's path with the extension of its last name replaced by ".log"
// (added when the name has none).
std::string LogPathForProgram(const std::string& programPath);

// The bytes one line adds to the file. Invalid UTF-8 bytes become
// U+DC00 + byte, so nothing of an odd file name is lost.
std::string EncodeLogLine(std::string_view text);

}  // namespace framepick
