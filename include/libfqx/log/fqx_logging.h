// The library log: six numbered channels, each with its own indentation
// level and enabled flag, all passing finished lines to one handler.
//
// A line is two spaces per indentation level of its channel followed by the
// text; the channel is not marked in it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "libfqx/core/fqx_object.h"
#include "libfqx/log/fqx_log_handler.h"
#include "libfqx/log/fqx_synchronize.h"

// Channels the program writes to: failures the user may need, trace lines,
// progress and life-cycle lines.
inline constexpr int LOG_CHANNEL_ERROR = 1;
inline constexpr int LOG_CHANNEL_TRACE = 2;
inline constexpr int LOG_CHANNEL_INFO = 3;

namespace fqx {

inline constexpr int kLogChannelCount = 6;
// Characters of a channel's line buffer, the terminator included: a longer
// line is cut to fit.
inline constexpr size_t kLogLineChars = 65535;
// Enables the log when it exists in the program folder; never created.
inline constexpr wchar_t kLibraryLogFileName[] = L"Harrowdex.log";

// One channel. Any thread may write; the channel's lock keeps its buffer and
// handler consistent, the handler keeps lines of different channels whole.
class FqxLogObject : public FqxObject, public FqxSynchronize {
 public:
  FqxLogObject() = default;
  ~FqxLogObject() override;
  const char* GetClassId() const override { return kClassIdFqxLogObject; }

  // Holds `handler` (null removes it) and releases the previous one.
  void SetHandler(FqxXLogHandler* handler);

  // Passes the indented text to the handler; nothing without one. The
  // enabled flag is not tested here: callers of optional output test it.
  void Write(const wchar_t* text);
  // As Write, the arguments formatted with the Windows wide printf rules.
  void Printf(const wchar_t* format, ...);

  // Plain fields changed by callers; atomic so any thread may touch them.
  std::atomic<uint8_t> m_enabled{1};
  std::atomic<int> m_indentLevel{0};

 private:
  // Indents, copies what fits of `text` and hands the line on; m_mutex
  // held and a handler set.
  void Emit(const wchar_t* text, size_t length);

  std::mutex m_mutex;  // guards m_handler and m_buffer
  FqxXLogHandler* m_handler = nullptr;
  wchar_t* m_buffer = nullptr;  // kLogLineChars, taken on first use
};

class FqxLog : public FqxObject {
 public:
  // Throws std::bad_alloc when a channel cannot be made.
  FqxLog();
  ~FqxLog() override;
  const char* GetClassId() const override { return kClassIdFqxLog; }

  // Sets the handler of all six channels; null removes it, which releases
  // the channels' references to the old one.
  void SetHandler(FqxXLogHandler* handler);

  // Channel 0 to 5, valid while the log lives; null for any other number.
  FqxLogObject* GetChannel(int channel) const;

 private:
  void ReleaseChannels();

  FqxLogObject* m_channels[kLogChannelCount] = {};
};

// Null when memory runs out.
FqxLog* CreateFqxLog(int line, const char* file);
FqxLogObject* CreateFqxLogObject(int line, const char* file);

}  // namespace fqx
