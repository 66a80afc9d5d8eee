// The program's own text log "HDX.log": one time-stamped line per call, for
// what the catalog building, the query parser, the thumbnail store and the
// icon cache want kept. Each line is
//
//   <Mon> <dd> <hh>:<mm>:<ss>> <text> CR LF        (local time, UTF-8)
//
// and is appended on its own: the file is opened, locked (flock, a short
// wait), appended to (O_APPEND), and closed again, so several running
// instances lose no line and never interleave. Control characters in a text
// are escaped (see EscapeLogText), so a text can never start a line of its
// own that poses as an entry.
//
// Every function may be called from any thread.
#pragma once

#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/win_time.h"

namespace hdx {

inline constexpr const wchar_t* kTextLogFileName = L"HDX.log";
// The longest text a printf-style call keeps; the rest is cut off.
inline constexpr size_t kTextLogMaxChars = 8191;
// How long a line waits for another process's lock before it is dropped.
inline constexpr unsigned kTextLogLockWaitMs = 1000;

// Local wall time for the stamps; tests freeze it.
using TextLogClock = std::function<platform::SYSTEMTIME()>;

// The log's state and its lock. The program uses the one object of
// GetTextLog(); tests make their own.
class TextLog {
 public:
  TextLog();
  TextLog(const TextLog&) = delete;
  TextLog& operator=(const TextLog&) = delete;

  // Full path of the file; while empty, lines are formed and dropped.
  void SetPath(std::wstring path);
  std::wstring GetPath() const;
  // While disabled no line is taken.
  void SetEnabled(bool enabled);
  // A null clock restores the real local time.
  void SetClock(TextLogClock clock);
  void SetLockWaitMs(unsigned ms);
  // Runs between tries for another process's lock (a short sleep when
  // null); tests use it to act while a line waits.
  void SetLockRetryPause(std::function<void()> pause);

  // Formats with Windows format semantics (fqx::FormatString), cuts the text
  // to kTextLogMaxChars and adds it as a line; an empty or failed format
  // gives a line holding only the stamp. The lock is held from formatting
  // to the end of the write.
  void Printf(const wchar_t* format, ...);
  void PrintfV(const wchar_t* format, va_list args);
  // Adds one line holding `text` as it is (no formatting).
  void AddLine(std::wstring_view text);
  // The message of error code `error` (errno), the source name and `line`
  // as "%s (%s,%d)"; a code without a message is logged by its number.
  void AddLastError(int error, int line);
  // Writes the pending line, if any. A line that could not be written stays
  // pending until the next line replaces it.
  void Flush();

 private:
  // "Mar 05 07:08:09" for the clock's present time.
  std::wstring StampLocked() const;
  void AddLineLocked(std::wstring_view text);
  void FlushLocked();

  mutable std::mutex m_lock;
  std::wstring m_path;     // guarded by m_lock
  std::wstring m_pending;  // guarded by m_lock
  bool m_enabled = true;   // guarded by m_lock
  TextLogClock m_clock;    // guarded by m_lock
  unsigned m_lockWaitMs = kTextLogLockWaitMs;  // guarded by m_lock
  std::function<void()> m_lockRetryPause;      // guarded by m_lock
};

// The process-wide log; never destroyed, so workers may log until exit.
TextLog& GetTextLog();

void TextLogPrintf(const wchar_t* format, ...);
void TextLogAddLine(std::wstring_view text);
void TextLogFlush();
// Logs the calling thread's errno with the icon cache's source name
// "util\IconDB" and the given source line number.
void TextLogLastError(int line);

// Control characters (U+0000-U+001F, U+007F-U+009F) and the Unicode line
// and paragraph separators (U+2028, U+2029) become "\u" and four upper-case
// hex digits, e.g. LF becomes "\u000A"; everything else stays as it is.
std::wstring EscapeLogText(std::wstring_view text);

// Where the log file `name` goes: the program folder when the log can be
// written there (the file is writable, or it is missing and the folder is
// writable), else the settings folder; empty when neither is known. Folders
// with or without a final "/".
std::wstring ChooseLogPath(const std::wstring& programFolder, const std::wstring& settingsFolder,
                          const std::wstring& name);
// ChooseLogPath for "HDX.log".
std::wstring ChooseTextLogPath(const std::wstring& programFolder,
                               const std::wstring& settingsFolder);

}  // namespace hdx
