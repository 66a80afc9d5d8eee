// Installs a library log that records the lines of each channel, for as long
// as it lives; the previous log comes back afterwards. For tests of code
// that reports through hdx::LibraryLogLine; workers may log from any thread.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Main/LibraryLog.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/log/fqx_log_handler.h"
#include "libfqx/log/fqx_logging.h"

namespace hdxtest {

class LogCapture {
 public:
  LogCapture() : m_previous(hdx::GetLibraryLog()), m_log(fqx::CreateFqxLog(FQX_HERE)) {
    for (int channel = 0; channel < fqx::kLogChannelCount; ++channel) {
      Handler* h = fqx::FqxCreate<Handler>(FQX_HERE, this, channel);
      m_log->GetChannel(channel)->SetHandler(h);
      h->Release();
    }
    hdx::SetLibraryLog(m_log);
  }
  ~LogCapture() {
    hdx::SetLibraryLog(m_previous);
    m_log->SetHandler(nullptr);
    m_log->Release();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line in the order written, whatever its channel.
  std::vector<std::wstring> Lines() const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::wstring> out;
    for (const auto& entry : m_lines) out.push_back(entry.second);
    return out;
  }
  std::vector<std::wstring> Lines(int channel) const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::wstring> out;
    for (const auto& [c, line] : m_lines)
      if (c == channel) out.push_back(line);
    return out;
  }
  std::vector<std::wstring> Errors() const { return Lines(LOG_CHANNEL_ERROR); }
  std::vector<std::wstring> Traces() const { return Lines(LOG_CHANNEL_TRACE); }
  bool Contains(const std::wstring& part) const {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& entry : m_lines)
      if (entry.second.find(part) != std::wstring::npos) return true;
    return false;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.clear();
  }

 private:
  class Handler : public fqx::FqxObjectRoot<Handler, fqx::FqxXLogHandler> {
   public:
    Handler(LogCapture* owner, int channel) : m_owner(owner), m_channel(channel) {}
    void Write(const wchar_t* line) override { m_owner->Add(m_channel, line); }
    void WriteA(const char* line) override { m_owner->Add(m_channel, std::wstring(line, line + std::strlen(line))); }

   private:
    LogCapture* m_owner;
    int m_channel;
  };

  void Add(int channel, std::wstring line) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.emplace_back(channel, std::move(line));
  }

  mutable std::mutex m_lock;  // workers log from their own threads
  fqx::FqxLog* m_previous;
  fqx::FqxLog* m_log;
  std::vector<std::pair<int, std::wstring>> m_lines;
};

}  // namespace hdxtest
