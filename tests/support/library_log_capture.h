// Collects the lines written to the program's library log while it lives,
// for tests of code that reports through hdx::LibraryLogLine.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"

namespace hdxtest {

// Routes the library log into an in-memory list of lines while the capture lives: the constructor
// creates a log with a recording handler and installs it as the library log, and the destructor
// uninstalls both. Lines may be read while other threads write, as the handler guards its list
// with a mutex.
class LibraryLogCapture {
 public:
  LibraryLogCapture() {
    m_log.Attach(fqx::CreateFqxLog(FQX_HERE));
    m_handler.Attach(fqx::FqxCreate<Handler>(FQX_HERE));
    m_log->SetHandler(m_handler.get());
    hdx::SetLibraryLog(m_log.get());
  }
  ~LibraryLogCapture() {
    // Reverse order of the constructor: the library log stops pointing at this log before its
    // handler is detached.
    hdx::SetLibraryLog(nullptr);
    m_log->SetHandler(nullptr);
  }
  LibraryLogCapture(const LibraryLogCapture&) = delete;
  LibraryLogCapture& operator=(const LibraryLogCapture&) = delete;

  std::vector<std::wstring> Lines() const { return m_handler->Lines(); }

 private:
  class Handler : public fqx::FqxObject, public fqx::FqxXLogHandler {
   public:
    FQX_FORWARD_UNKNOWN()
    const char* GetClassId() const override { return fqx::kClassIdNone; }
    fqx::HRESULT QueryInterface(const fqx::GUID& id, void** out) override {
      return fqx::FqxObject::QueryInterface(id, out);
    }
    void Write(const wchar_t* line) override {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.emplace_back(line);
    }
    void WriteA(const char* line) override {
      // The narrow line is widened byte by byte, each char becoming one wchar_t, with no decoding.
      Write(std::wstring(line, line + std::char_traits<char>::length(line)).c_str());
    }
    std::vector<std::wstring> Lines() {
      std::lock_guard<std::mutex> lock(m_mutex);
      return m_lines;
    }

   private:
    std::mutex m_mutex;
    std::vector<std::wstring> m_lines;
  };

  fqx::FqxPtr<fqx::FqxLog> m_log;
  fqx::FqxPtr<Handler> m_handler;
};

}  // namespace hdxtest
