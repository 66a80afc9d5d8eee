/*
 * Buffers the file-reading task's text-log lines, each with a "Mon DD hh:mm:ss> " stamp, CRLF
 * ending and UTF-8 text. The buffer is appended to the log file under an exclusive lock, after 64
 * KiB or about a second, and on destruction. When the lock stays busy, the buffer waits for a
 * later flush, up to a bound.
 */
#include "Catalog/Task/ReadFileLog.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "Main/TextLog.h"
#include "platform/codepage.h"
#include "platform/win_time.h"

namespace hdx::MakeCatalog {
namespace {

constexpr size_t kFlushBytes = 64 * 1024;
// Lines reach the file at least this often while files are read.
constexpr uint64_t kFlushMs = 1000;

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

ReadFileLog::ReadFileLog(const std::wstring& path) {
  // Without a path the file stays closed, and AddLine drops every line.
  if (!path.empty()) m_file.Open(path, O_WRONLY | O_CREAT | O_APPEND);
  m_lastFlushMs = platform::GetTickCount64();
}

ReadFileLog::~ReadFileLog() { Flush(); }

const std::string& ReadFileLog::Stamp() {
  const time_t now = time(nullptr);
  // The stamp is formatted again only when the second changes.
  if (now != m_stampSecond) {
    m_stampSecond = now;
    platform::SYSTEMTIME local;
    platform::GetLocalTime(&local);
    const char* month = local.wMonth >= 1 && local.wMonth <= 12 ? kMonths[local.wMonth - 1] : "???";
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d %02d:%02d:%02d> ", month, local.wDay, local.wHour, local.wMinute,
                  local.wSecond);
    m_stamp = text;
  }
  return m_stamp;
}

void ReadFileLog::AddLine(std::wstring_view text) {
  if (!m_file.IsOpen()) return;
  m_buffer += Stamp();
  m_buffer += platform::WideToUtf8Lossy(EscapeLogText(text));
  m_buffer += "\r\n";
  // Time is checked only when a line arrives, so a quiet task waits for its next line or the
  // destructor.
  if (m_buffer.size() >= kFlushBytes || platform::GetTickCount64() - m_lastFlushMs > kFlushMs) Flush();
}

void ReadFileLog::Flush() {
  // Reset even when nothing is written, so the one-second timer restarts.
  m_lastFlushMs = platform::GetTickCount64();
  if (m_buffer.empty() || !m_file.IsOpen()) return;
  // A short wait only: a lock some other program keeps must not stall the scan.
  bool locked = m_file.LockExclusive(false);
  // Up to 50 retries 2 ms apart (about 100 ms) only while the lock is busy; any other error gives
  // up at once.
  for (int i = 0; !locked && i < 50 && m_file.LastError() == EWOULDBLOCK; ++i) {
    struct timespec pause = {0, 2 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    locked = m_file.LockExclusive(false);
  }
  if (!locked) {
    // Kept for the next try, but not without bound.
    if (m_buffer.size() > 16 * kFlushBytes) m_buffer.clear();
    return;
  }
  m_file.Write(m_buffer.data(), m_buffer.size());
  m_file.Unlock();
  m_buffer.clear();
}

}  // namespace hdx::MakeCatalog
