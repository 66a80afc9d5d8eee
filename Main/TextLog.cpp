/*
 * Formats each call into one pending line and writes it at once. AddLineLocked builds the stamp,
 * "> " and the escaped text. FlushLocked then opens the file for appending, takes an exclusive
 * flock within m_lockWaitMs, writes the line as UTF-8 with CR LF and closes the file. The mutex
 * orders this process's threads, while the flock orders other instances. The free functions use
 * the single GetTextLog object, except on a thread that holds its lines
 * (HeldLogLinesOfThisThread): there, text lines are queued in that list instead of written.
 */
#include "Main/TextLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "Main/LogHold.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/text/fqx_hex.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace hdx {
namespace {

constexpr const wchar_t* kMonths[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                        L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// The icon cache is the one caller; its source file names itself so.
constexpr const wchar_t* kLastErrorSource = L"util\\IconDB";

platform::SYSTEMTIME RealLocalTime() {
  platform::SYSTEMTIME now;
  platform::GetLocalTime(&now);
  return now;
}

// C0 controls, DEL with the C1 controls, and the two Unicode separators, all of which could break
// a line or fake a new one.
bool IsEscaped(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Another instance may be appending; wait for it a little, but never hang on
// a lock some other program keeps.
bool LockWithin(platform::PosixFile& file, unsigned waitMs, const std::function<void()>& pause) {
  // The deadline is checked only after a failed try, so a wait of 0 still tries once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (file.LockExclusive(false)) return true;
    // EWOULDBLOCK means another holder and EINTR an interrupted call; any other error gives up at
    // once.
    if (file.LastError() != EWOULDBLOCK && file.LastError() != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (pause) {
      pause();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

std::wstring InFolder(std::wstring folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  return folder + name;
}

bool CanAppend(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return false;
  const std::string file = platform::EncodeOsName(InFolder(folder, name));
  // An existing file needs write permission. A missing one needs a folder the program can write
  // into and search, so that the file can be created.
  if (access(file.c_str(), F_OK) == 0) return access(file.c_str(), W_OK) == 0;
  return access(platform::EncodeOsName(folder).c_str(), W_OK | X_OK) == 0;
}

}  // namespace

TextLog::TextLog() = default;

void TextLog::SetPath(std::wstring path) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_path = std::move(path);
}

std::wstring TextLog::GetPath() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_path;
}

void TextLog::SetEnabled(bool enabled) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_enabled = enabled;
}

void TextLog::SetClock(TextLogClock clock) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_clock = std::move(clock);
}

void TextLog::SetLockWaitMs(unsigned ms) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_lockWaitMs = ms;
}

void TextLog::SetLockRetryPause(std::function<void()> pause) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_lockRetryPause = std::move(pause);
}

std::wstring TextLog::StampLocked() const {
  const platform::SYSTEMTIME now = m_clock ? m_clock() : RealLocalTime();
  const wchar_t* month = now.wMonth >= 1 && now.wMonth <= 12 ? kMonths[now.wMonth - 1] : L"???";
  return fqx::FormatString(L"%s %02d %02d:%02d:%02d", month, now.wDay, now.wHour,
                           now.wMinute, now.wSecond);
}

void TextLog::Printf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  PrintfV(format, args);
  va_end(args);
}

void TextLog::PrintfV(const wchar_t* format, va_list args) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A null format gives an empty text, so the line holds just the stamp and "> ".
  std::wstring text = format ? fqx::FormatStringV(format, args) : std::wstring();
  if (text.size() > kTextLogMaxChars) text.resize(kTextLogMaxChars);
  AddLineLocked(text);
}

void TextLog::AddLine(std::wstring_view text) {
  std::lock_guard<std::mutex> guard(m_lock);
  AddLineLocked(text);
}

void TextLog::AddLastError(int error, int line) {
  // Negative codes skip the lookup; for example, -1 logs "Unknown error -1 (util\IconDB,<line>)".
  std::wstring message = error >= 0 ? fqx::FormatSystemMessage(static_cast<unsigned>(error))
                                    : std::wstring();
  if (message.empty()) message = fqx::FormatString(L"Unknown error %d", error);
  AddLine(fqx::FormatString(L"%s (%s,%d)", message.c_str(), kLastErrorSource, line));
}

void TextLog::Flush() {
  std::lock_guard<std::mutex> guard(m_lock);
  FlushLocked();
}

void TextLog::AddLineLocked(std::wstring_view text) {
  if (!m_enabled) return;
  // Assigning rather than appending replaces any line that an earlier flush could not write.
  m_pending = StampLocked();
  m_pending += L"> ";
  // Escaped, the text holds no LF, so the line needs no LF-to-CR-LF pass.
  m_pending += EscapeLogText(text);
  FlushLocked();
}

void TextLog::FlushLocked() {
  // Before set-up lines are formed and dropped, never kept for later.
  if (m_path.empty()) m_pending.clear();
  if (m_pending.empty()) return;
  platform::PosixFile file;
  // O_CREAT with an open per line means a log file removed while the program runs is created again
  // on the next line.
  if (!file.Open(m_path, O_WRONLY | O_CREAT | O_APPEND)) return;
  // On an open or lock failure m_pending stays, to be written by Flush or replaced by the next
  // line.
  if (!LockWithin(file, m_lockWaitMs, m_lockRetryPause)) return;
  std::string bytes = platform::WideToUtf8Lossy(m_pending);
  bytes += "\r\n";
  // Cleared only once the lock is held, just before the write.
  m_pending.clear();
  // One write of the whole line while holding the lock: no reader or other
  // instance can see half of it.
  file.Write(bytes.data(), bytes.size());
  file.Close();
}

TextLog& GetTextLog() {
  // Allocated and never deleted, so no static destructor can remove it while other threads still
  // log at exit.
  static TextLog* const log = new TextLog;
  return *log;
}

void TextLogPrintf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // Held lines are cut to kTextLogMaxChars as PrintfV cuts them, but are not stamped or escaped
  // here.
  if (HeldLogLines* held = HeldLogLinesOfThisThread()) {
    std::wstring text = format ? fqx::FormatStringV(format, args) : std::wstring();
    if (text.size() > kTextLogMaxChars) text.resize(kTextLogMaxChars);
    held->push_back({HeldLogLine::Sink::Text, 0, std::move(text)});
  } else {
    GetTextLog().PrintfV(format, args);
  }
  va_end(args);
}

void TextLogAddLine(std::wstring_view text) {
  if (HeldLogLines* held = HeldLogLinesOfThisThread()) {
    held->push_back({HeldLogLine::Sink::Text, 0, std::wstring(text)});
    return;
  }
  GetTextLog().AddLine(text);
}

void TextLogFlush() { GetTextLog().Flush(); }

void TextLogLastError(int line) {
  // errno is read before any other call, since formatting the message could change it.
  const int error = errno;
  GetTextLog().AddLastError(error, line);
}

std::wstring EscapeLogText(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (!IsEscaped(c)) {
      out += c;
      continue;
    }
    const auto code = static_cast<unsigned>(c);
    out += L"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += fqx::kUpperHexDigits[(code >> shift) & 0xF];
  }
  return out;
}

std::wstring ChooseLogPath(const std::wstring& programFolder, const std::wstring& settingsFolder,
                          const std::wstring& name) {
  // The program folder wins whenever it is writable; an empty program folder fails CanAppend.
  if (CanAppend(programFolder, name)) return InFolder(programFolder, name);
  // Never a relative path: that would write into whatever the working folder is.
  return settingsFolder.empty() ? std::wstring() : InFolder(settingsFolder, name);
}

std::wstring ChooseTextLogPath(const std::wstring& programFolder,
                               const std::wstring& settingsFolder) {
  return ChooseLogPath(programFolder, settingsFolder, kTextLogFileName);
}

}  // namespace hdx
