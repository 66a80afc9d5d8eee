// Windows time values and their conversions. FILETIME counts 100 ns ticks
// since 1601-01-01 UTC (0 means absent); SYSTEMTIME is the broken-down form
// with Windows' field validation. Local time comes from the tz database for
// the zone named by TZ, as read by the last tzset() (or the first use).
// Every function is reentrant; changing TZ while other threads convert is the
// caller's race.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

using FILETIME = uint64_t;

struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;  // 0 = Sunday
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

// Ticks per second and the FILETIME of 1970-01-01 00:00:00 UTC.
constexpr uint64_t kFileTimeTicksPerSecond = 10000000;
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

// False (and *out untouched) for values >= 0x8000000000000000.
bool FileTimeToSystemTime(FILETIME ft, SYSTEMTIME* out);
// False for an invalid field (wDayOfWeek is ignored); *out untouched then.
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME* out);

// UTC to local wall time with the zone offset in force at that instant
// (tz database), not Windows' current bias, so a summer date stays in summer
// time (and dates before standard time get the zone's local mean time).
// False when the result leaves 0..0x7FFFFFFFFFFFFFFF.
bool FileTimeToLocalFileTime(FILETIME utc, FILETIME* local);
// Local wall time back to UTC. A wall time that occurs twice (clocks set
// back) maps to the earlier instant; one skipped by a change to summer time
// is read with the offset in force before the change. False out of range.
bool LocalFileTimeToFileTime(FILETIME local, FILETIME* utc);

// Current time from the real-time clock; any thread.
void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);
FILETIME GetSystemTimeAsFileTime();

// Unix seconds plus nanoseconds (any sign, normalised) to FILETIME, truncated
// to 100 ns; 0 when the instant lies before 1601 or beyond 0x7FFFFFFFFFFFFFFF.
FILETIME FileTimeFromUnix(int64_t sec, int64_t nsec = 0);
FILETIME FileTimeFromTimespec(const struct timespec& ts);
// FILETIME to unix seconds and nanoseconds (0..999999900, seconds floored);
// false for values >= 0x8000000000000000. Either pointer may be null.
bool FileTimeToUnix(FILETIME ft, int64_t* sec, int64_t* nsec);
bool FileTimeToTimespec(FILETIME ft, struct timespec* out);

// Millisecond ticks for throttling, injectable so tests can drive them.
class TickClock {
 public:
  virtual ~TickClock();
  // Milliseconds since an arbitrary start; never decreases. Any thread.
  virtual uint64_t NowMs() const = 0;
};

// The CLOCK_MONOTONIC clock; lives for the whole process.
const TickClock& SteadyTickClock();
// SteadyTickClock().NowMs().
uint64_t GetTickCount64();

}  // namespace platform
