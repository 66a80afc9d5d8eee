// The text log ("HDX.log") as the file-reading task writes it: one line per
// file read, in the log's own line form (see Main/TextLog.h), through a file
// kept open for the whole task and a buffer written out a block at a time.
// Each block is appended under the same advisory lock the text log takes,
// so lines of other writers never land inside one.
//
// One thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/posix_file.h"

namespace hdx::MakeCatalog {

class ReadFileLog {
 public:
  // `path` is the text log's file; empty: lines are dropped.
  explicit ReadFileLog(const std::wstring& path);
  // Writes what is buffered.
  ~ReadFileLog();
  ReadFileLog(const ReadFileLog&) = delete;
  ReadFileLog& operator=(const ReadFileLog&) = delete;

  void AddLine(std::wstring_view text);
  void Flush();

 private:
  const std::string& Stamp();

  platform::PosixFile m_file;
  std::string m_buffer;
  std::string m_stamp;
  time_t m_stampSecond = -1;
  uint64_t m_lastFlushMs = 0;
};

}  // namespace hdx::MakeCatalog
