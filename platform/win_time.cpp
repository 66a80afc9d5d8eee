/*
 * Converts between FILETIME ticks, broken-down SYSTEMTIME and unix seconds using integer day
 * arithmetic on the proleptic Gregorian calendar; only local offsets come from the C library,
 * through localtime_r. Dates map to days since 1970 and back through DaysFromCivil and
 * CivilFromDays, shifted by kEpochDays to count from 1601. Local conversion reads the offset in
 * force at one instant through OffsetAt and applies it with an overflow check in AddOffset.
 * SteadyTickClock serves one shared monotonic clock for millisecond ticks.
 */
#include "platform/win_time.h"

#include <time.h>

#include <initializer_list>

namespace platform {
namespace {

constexpr uint64_t kTicksPerDay = 86400 * kFileTimeTicksPerSecond;
// The largest FILETIME accepted or returned, equal to INT64_MAX, so every valid value survives the
// int64_t casts below.
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = 134774;
constexpr int64_t kEpochSeconds = kEpochDays * 86400;
// Wider than any offset the tz database has ever listed (about 15:56).
constexpr int64_t kOffsetReach = 16 * 3600;

// Division rounding toward minus infinity, e.g. FloorDiv(-7, 2): q = -3, remainder -1 with
// differing signs, so -4.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting years from March makes the leap day the last day of its year. E.g. 1970-01-01: y =
  // 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeapYear(unsigned y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(unsigned y, unsigned m) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeapYear(y)) ? 29 : kDays[m - 1];
}

// Seconds east of UTC in force at the given unix second.
bool OffsetAt(int64_t unixSec, int64_t* offset) {
  const time_t t = static_cast<time_t>(unixSec);
  struct tm tm;
  // tm_gmtoff is the offset localtime_r chose for this instant, summer time included.
  if (localtime_r(&t, &tm) == nullptr) return false;
  *offset = tm.tm_gmtoff;
  return true;
}

int64_t UnixSecondsOf(FILETIME ft) {
  return FloorDiv(static_cast<int64_t>(ft), kFileTimeTicksPerSecond) - kEpochSeconds;
}

bool AddOffset(FILETIME ft, int64_t offsetSec, FILETIME* out) {
  int64_t result;
  // The sum must stay in 0..INT64_MAX; overflow or a negative result returns false with *out
  // untouched.
  if (__builtin_add_overflow(static_cast<int64_t>(ft),
                             offsetSec * static_cast<int64_t>(kFileTimeTicksPerSecond), &result) ||
      result < 0)
    return false;
  *out = static_cast<FILETIME>(result);
  return true;
}

class SteadyClock final : public TickClock {
 public:
  uint64_t NowMs() const override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 +
           static_cast<uint64_t>(ts.tv_nsec) / 1000000;
  }
};

}  // namespace

bool FileTimeToSystemTime(FILETIME ft, SYSTEMTIME* out) {
  if (ft > kMaxFileTime) return false;
  const int64_t days = static_cast<int64_t>(ft / kTicksPerDay);
  // rest is the ticks into the day, split below into hours, minutes, seconds and 10000-tick
  // milliseconds; anything below a millisecond is dropped.
  uint64_t rest = ft % kTicksPerDay;
  int64_t y;
  unsigned m, d;
  // days counts from 1601, while CivilFromDays counts from 1970.
  CivilFromDays(days - kEpochDays, &y, &m, &d);
  SYSTEMTIME st;
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(m);
  st.wDay = static_cast<uint16_t>(d);
  // 1601-01-01 was a Monday.
  st.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);
  st.wHour = static_cast<uint16_t>(rest / (3600 * kFileTimeTicksPerSecond));
  rest %= 3600 * kFileTimeTicksPerSecond;
  st.wMinute = static_cast<uint16_t>(rest / (60 * kFileTimeTicksPerSecond));
  rest %= 60 * kFileTimeTicksPerSecond;
  st.wSecond = static_cast<uint16_t>(rest / kFileTimeTicksPerSecond);
  rest %= kFileTimeTicksPerSecond;
  st.wMilliseconds = static_cast<uint16_t>(rest / 10000);
  *out = st;
  return true;
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME* out) {
  // These range checks give Windows' field validation; wDayOfWeek is never read.
  if (st.wYear < 1601 || st.wYear > 30827) return false;
  if (st.wMonth < 1 || st.wMonth > 12) return false;
  if (st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth)) return false;
  if (st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
    return false;
  const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kEpochDays;
  const uint64_t seconds = static_cast<uint64_t>(days) * 86400 + st.wHour * 3600u +
                           st.wMinute * 60u + st.wSecond;
  *out = seconds * kFileTimeTicksPerSecond + st.wMilliseconds * 10000u;
  return true;
}

bool FileTimeToLocalFileTime(FILETIME utc, FILETIME* local) {
  if (utc > kMaxFileTime) return false;
  int64_t offset;
  if (!OffsetAt(UnixSecondsOf(utc), &offset)) return false;
  return AddOffset(utc, offset, local);
}

bool LocalFileTimeToFileTime(FILETIME local, FILETIME* utc) {
  if (local > kMaxFileTime) return false;
  const int64_t wall = UnixSecondsOf(local);
  // The offsets in force well before and well after this wall time; with a
  // change of offset in between, one, both or neither of them fit.
  int64_t before, after;
  // Sixteen hours reaches past any offset, so these probes lie outside every instant this wall
  // time could mean and read the offsets in force on either side of it.
  if (!OffsetAt(wall - kOffsetReach, &before) || !OffsetAt(wall + kOffsetReach, &after))
    return false;
  int64_t actual;
  int64_t chosen = before;
  bool found = false;
  // A candidate fits when the instant it gives shows that same offset. E.g. across a change from
  // +1 h to +2 h, a skipped wall time W gives W - 1 h after the change (offset +2 h) and W - 2 h
  // before it (+1 h): neither fits, so chosen stays before.
  for (int64_t candidate : {before, after}) {
    if (!OffsetAt(wall - candidate, &actual)) return false;
    // The larger offset gives the earlier instant.
    if (actual == candidate && (!found || candidate > chosen)) {
      chosen = candidate;
      found = true;
    }
  }
  FILETIME result;
  if (!AddOffset(local, -chosen, &result)) return false;
  *utc = result;
  return true;
}

void GetLocalTime(SYSTEMTIME* out) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  // All fields come from localtime_r except the milliseconds, which come from the clock's
  // nanoseconds.
  localtime_r(&ts.tv_sec, &tm);
  out->wYear = static_cast<uint16_t>(tm.tm_year + 1900);
  out->wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  out->wDay = static_cast<uint16_t>(tm.tm_mday);
  out->wHour = static_cast<uint16_t>(tm.tm_hour);
  out->wMinute = static_cast<uint16_t>(tm.tm_min);
  // A leap second shows as 59, as Windows never gives 60.
  out->wSecond = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  out->wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
}

void GetSystemTime(SYSTEMTIME* out) {
  FileTimeToSystemTime(GetSystemTimeAsFileTime(), out);
}

FILETIME GetSystemTimeAsFileTime() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return FileTimeFromTimespec(ts);
}

FILETIME FileTimeFromUnix(int64_t sec, int64_t nsec) {
  // Whole seconds in nsec move into sec by floor division, e.g. (5, -1) becomes (4, 999999999),
  // before the range checks.
  if (__builtin_add_overflow(sec, FloorDiv(nsec, 1000000000), &sec)) return 0;
  nsec -= FloorDiv(nsec, 1000000000) * 1000000000;
  constexpr int64_t kMaxSec =
      static_cast<int64_t>(kMaxFileTime / kFileTimeTicksPerSecond) - kEpochSeconds;
  // Seconds before 1601 would give negative ticks, and the bound kMaxSec keeps the multiplication
  // within INT64_MAX.
  if (sec < -kEpochSeconds || sec > kMaxSec) return 0;
  const uint64_t ticks =
      static_cast<uint64_t>(sec + kEpochSeconds) * kFileTimeTicksPerSecond +
      static_cast<uint64_t>(nsec / 100);
  // At sec == kMaxSec the added fraction can still pass the limit; 0, the absent value, marks
  // every failure.
  return ticks > kMaxFileTime ? 0 : ticks;
}

FILETIME FileTimeFromTimespec(const struct timespec& ts) {
  return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

bool FileTimeToUnix(FILETIME ft, int64_t* sec, int64_t* nsec) {
  if (ft > kMaxFileTime) return false;
  if (sec != nullptr) *sec = UnixSecondsOf(ft);
  if (nsec != nullptr) *nsec = static_cast<int64_t>(ft % kFileTimeTicksPerSecond) * 100;
  return true;
}

bool FileTimeToTimespec(FILETIME ft, struct timespec* out) {
  int64_t sec, nsec;
  if (!FileTimeToUnix(ft, &sec, &nsec)) return false;
  out->tv_sec = static_cast<time_t>(sec);
  out->tv_nsec = static_cast<long>(nsec);
  return true;
}

TickClock::~TickClock() = default;

// A function-local static, made on the first call and shared by every caller.
const TickClock& SteadyTickClock() {
  static const SteadyClock clock;
  return clock;
}

uint64_t GetTickCount64() { return SteadyTickClock().NowMs(); }

}  // namespace platform
