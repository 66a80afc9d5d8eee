/*
 * Tests the platform layer's Windows-style time conversions. It covers FILETIME tick counts to
 * broken-down SYSTEMTIME and back, UTC to local time under a zone pinned by ScopedTimeZone, Unix
 * seconds and nanoseconds, timespec, and the current-time readers. The kKnown table anchors both
 * directions, a daily walk over two centuries checks round trips, and tables of bad input check
 * that calls return false. Several failure tests also preset the output to a sentinel to prove a
 * failing call leaves it unwritten.
 */
#include "platform/win_time.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_time_zone.h"

namespace platform {
namespace {

using hdxtest::ScopedTimeZone;

// Field order is year, month, day of week, day, then time; day of week stays 0 because conversion
// into a FILETIME does not read it.
SYSTEMTIME Make(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0,
                uint16_t s = 0, uint16_t ms = 0) {
  return SYSTEMTIME{y, mo, 0, d, h, mi, s, ms};
}

// Expectations are written as dates and turned into ticks by the code under test itself, so these
// tests check consistency between calls rather than raw tick values.
FILETIME Ft(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0,
            uint16_t s = 0) {
  FILETIME ft = 0;
  EXPECT_TRUE(SystemTimeToFileTime(Make(y, mo, d, h, mi, s), &ft));
  return ft;
}

struct KnownInstant {
  FILETIME ft;
  SYSTEMTIME st;  // with the day of the week
};

// 116444736000000000 ticks divided by 10^7 ticks per second gives 11644473600 seconds from 1601 to
// 1970, the same offset UnixConversions maps to 0. The last entry is the largest signed 64-bit
// tick count, which lands in year 30828.
const KnownInstant kKnown[] = {
    // {year, month, day of week, day, hour, minute, second, ms}
    {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
    {116444736000000000ULL, {1970, 1, 4, 1, 0, 0, 0, 0}},
    {125963012967890000ULL, {2000, 2, 2, 29, 12, 34, 56, 789}},
    {133536384000000000ULL, {2024, 2, 4, 29, 0, 0, 0, 0}},
    {2650467743999990000ULL, {9999, 12, 5, 31, 23, 59, 59, 999}},
    {0x7FFFFFFFFFFFFFFFULL, {30828, 9, 4, 14, 2, 48, 5, 477}},
};

void ExpectSame(const SYSTEMTIME& want, const SYSTEMTIME& got) {
  EXPECT_EQ(want.wYear, got.wYear);
  EXPECT_EQ(want.wMonth, got.wMonth);
  EXPECT_EQ(want.wDayOfWeek, got.wDayOfWeek);
  EXPECT_EQ(want.wDay, got.wDay);
  EXPECT_EQ(want.wHour, got.wHour);
  EXPECT_EQ(want.wMinute, got.wMinute);
  EXPECT_EQ(want.wSecond, got.wSecond);
  EXPECT_EQ(want.wMilliseconds, got.wMilliseconds);
}

TEST(WinTime, FileTimeToSystemTimeKnownInstants) {
  for (const KnownInstant& k : kKnown) {
    // Tags any failure with the tick count so the failing entry can be identified.
    SCOPED_TRACE(k.ft);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(k.ft, &st));
    ExpectSame(k.st, st);
  }
}

TEST(WinTime, SystemTimeToFileTimeKnownInstants) {
  for (const KnownInstant& k : kKnown) {
    if (k.st.wYear > 30827) continue;  // beyond what Windows accepts back
    SCOPED_TRACE(k.ft);
    SYSTEMTIME st = k.st;
    st.wDayOfWeek = 6;  // ignored
    // Starting at 1 means the tick-0 entry cannot pass just because the call left the output
    // alone.
    FILETIME ft = 1;
    ASSERT_TRUE(SystemTimeToFileTime(st, &ft));
    EXPECT_EQ(k.ft, ft);
  }
}

TEST(WinTime, SubMillisecondTicksAreDropped) {
  SYSTEMTIME st{};
  // 19999 ticks are 1.9999 ms past the Unix epoch; the conversion truncates, so the result is 1
  // ms, not 2.
  ASSERT_TRUE(FileTimeToSystemTime(116444736000000000ULL + 19999, &st));
  EXPECT_EQ(1, st.wMilliseconds);
}

// Tick counts with the top bit set are negative as signed 64-bit and are refused; wYear still
// being 2000 shows st was not written.
TEST(WinTime, FileTimeToSystemTimeRejectsTopBit) {
  SYSTEMTIME st = Make(2000, 1, 1);
  EXPECT_FALSE(FileTimeToSystemTime(0x8000000000000000ULL, &st));
  EXPECT_FALSE(FileTimeToSystemTime(~0ULL, &st));
  EXPECT_EQ(2000, st.wYear);
}

TEST(WinTime, SystemTimeToFileTimeRejectsInvalidFields) {
  struct Bad {
    const char* why;
    SYSTEMTIME st;
  };
  // Each entry breaks one rule. 1900 is divisible by 100 but not 400, so it has no leap day, while
  // 2000 has one, as the check after the loop confirms.
  const Bad kBad[] = {
      {"year before 1601", Make(1600, 12, 31, 23, 59, 59, 999)},
      {"year after 30827", Make(30828, 1, 1)},
      {"month 0", Make(2020, 0, 1)},
      {"month 13", Make(2020, 13, 1)},
      {"day 0", Make(2020, 1, 0)},
      {"January 32", Make(2020, 1, 32)},
      {"April 31", Make(2020, 4, 31)},
      {"February 29 of 2023", Make(2023, 2, 29)},
      {"February 29 of 1900", Make(1900, 2, 29)},
      {"February 30 of 2000", Make(2000, 2, 30)},
      {"hour 24", Make(2020, 1, 1, 24)},
      {"minute 60", Make(2020, 1, 1, 0, 60)},
      {"second 60", Make(2020, 1, 1, 0, 0, 60)},
      {"millisecond 1000", Make(2020, 1, 1, 0, 0, 0, 1000)},
  };
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.why);
    // The sentinel 42 must survive every failing call.
    FILETIME ft = 42;
    EXPECT_FALSE(SystemTimeToFileTime(b.st, &ft));
    EXPECT_EQ(42u, ft);
  }
  FILETIME ft = 0;
  // The accepted boundaries are the 400-year leap day and the last millisecond of the highest year
  // the call takes.
  EXPECT_TRUE(SystemTimeToFileTime(Make(2000, 2, 29), &ft));
  EXPECT_TRUE(SystemTimeToFileTime(Make(30827, 12, 31, 23, 59, 59, 999), &ft));
}

TEST(WinTime, EveryDayRoundTrips) {
  // Walks day by day across several leap-year rules and checks both ways.
  FILETIME ft = Ft(1895, 1, 1, 6, 7, 8);
  // 365 × 210 = 76650 days from 1895 reach into 2104, crossing the non-leap years 1900 and 2100
  // and the leap year 2000. The 06:07:08 start time checks that time of day also survives each
  // round trip.
  for (int i = 0; i < 365 * 210; ++i, ft += 86400ULL * kFileTimeTicksPerSecond) {
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(ft, &st));
    FILETIME back = 0;
    ASSERT_TRUE(SystemTimeToFileTime(st, &back)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    ASSERT_EQ(ft, back);
  }
}

TEST(WinTime, LocalTimeInTokyoIsNineHoursAhead) {
  ScopedTimeZone tz("Asia/Tokyo");
  // The 1234567 extra ticks are below a millisecond, so local conversion must keep full tick
  // precision, unlike SYSTEMTIME. 20:30 UTC plus nine hours rolls over to 05:30 on the next day.
  const FILETIME utc = Ft(2024, 1, 1, 20, 30) + 1234567;
  FILETIME local = 0;
  ASSERT_TRUE(FileTimeToLocalFileTime(utc, &local));
  EXPECT_EQ(Ft(2024, 1, 2, 5, 30) + 1234567, local);
  FILETIME back = 0;
  ASSERT_TRUE(LocalFileTimeToFileTime(local, &back));
  EXPECT_EQ(utc, back);
}

TEST(WinTime, LocalTimeFollowsSummerTimeOfThatInstant) {
  ScopedTimeZone tz("Europe/Berlin");
  struct Case {
    const char* what;
    FILETIME utc;
    FILETIME local;
  };
  // Berlin is UTC+1 in winter and UTC+2 in summer. The switch happens at 01:00 UTC on 2024-03-31,
  // so 00:59:59 UTC shows as 01:59:59 and the next second shows as 03:00.
  const Case kCases[] = {
      {"winter", Ft(2024, 1, 15, 12), Ft(2024, 1, 15, 13)},
      {"summer", Ft(2024, 7, 15, 12), Ft(2024, 7, 15, 14)},
      {"last winter second", Ft(2024, 3, 31, 0, 59, 59), Ft(2024, 3, 31, 1, 59, 59)},
      {"first summer second", Ft(2024, 3, 31, 1), Ft(2024, 3, 31, 3)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    FILETIME local = 0, utc = 0;
    ASSERT_TRUE(FileTimeToLocalFileTime(c.utc, &local));
    EXPECT_EQ(c.local, local);
    ASSERT_TRUE(LocalFileTimeToFileTime(c.local, &utc));
    EXPECT_EQ(c.utc, utc);
  }
}

TEST(WinTime, AmbiguousAndSkippedWallTimesInBerlin) {
  ScopedTimeZone tz("Europe/Berlin");
  FILETIME utc = 0;
  // 02:30 on 2024-10-27 happens at 00:30 and 01:30 UTC: the earlier wins.
  ASSERT_TRUE(LocalFileTimeToFileTime(Ft(2024, 10, 27, 2, 30), &utc));
  // Using the summer offset of two hours gives 00:30, the earlier of the two UTC instants.
  EXPECT_EQ(Ft(2024, 10, 27, 0, 30), utc);
  // 02:30 on 2024-03-31 never happens: read with the winter offset.
  ASSERT_TRUE(LocalFileTimeToFileTime(Ft(2024, 3, 31, 2, 30), &utc));
  EXPECT_EQ(Ft(2024, 3, 31, 1, 30), utc);
}

TEST(WinTime, LocalConversionsFailOutOfRange) {
  ScopedTimeZone tz("Asia/Tokyo");
  FILETIME out = 7;
  // Adding nine hours to the largest tick count overflows, and subtracting nine hours from local
  // tick 0 falls before 1601. Out staying 7 shows that no failing call writes it.
  EXPECT_FALSE(FileTimeToLocalFileTime(0x7FFFFFFFFFFFFFFFULL, &out));
  EXPECT_FALSE(FileTimeToLocalFileTime(0x8000000000000000ULL, &out));
  EXPECT_FALSE(LocalFileTimeToFileTime(0, &out));  // UTC would be before 1601
  EXPECT_FALSE(LocalFileTimeToFileTime(0x8000000000000000ULL, &out));
  EXPECT_EQ(7u, out);
}

TEST(WinTime, UnixConversions) {
  struct Case {
    int64_t sec, nsec;
    FILETIME ft;
  };
  // Results that fall before 1601 or overflow come back as 0, the same value as the 1601 instant.
  // Time is cut to whole ticks: 1 s plus 999999999 ns is 19999999.99 ticks, which becomes
  // 19999999.
  const Case kCases[] = {
      {0, 0, kUnixEpochAsFileTime},
      {1, 999999999, kUnixEpochAsFileTime + 19999999},
      {-1, 0, kUnixEpochAsFileTime - 10000000},
      {0, -100, kUnixEpochAsFileTime - 1},
      {-11644473600, 0, 0},
      {-11644473601, 999999999, 0},  // before 1601
      {-11644473601, 0, 0},
      {INT64_MAX, 0, 0},
      {INT64_MIN, 0, 0},
      {INT64_MAX, INT64_MAX, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.sec) + "." + std::to_string(c.nsec));
    EXPECT_EQ(c.ft, FileTimeFromUnix(c.sec, c.nsec));
  }
  int64_t sec = 0, nsec = 0;
  // One tick before the epoch splits into seconds −1 and a non-negative remainder of 999999900 ns,
  // so seconds are floored.
  ASSERT_TRUE(FileTimeToUnix(kUnixEpochAsFileTime - 1, &sec, &nsec));
  EXPECT_EQ(-1, sec);
  EXPECT_EQ(999999900, nsec);
  EXPECT_FALSE(FileTimeToUnix(0x8000000000000000ULL, &sec, &nsec));

  struct timespec ts{};
  // 4567 ticks are 456700 ns. Because every tick is a whole 100 ns, the timespec converts back
  // exactly.
  ASSERT_TRUE(FileTimeToTimespec(Ft(2024, 2, 29, 1, 2, 3) + 4567, &ts));
  EXPECT_EQ(1709168523, ts.tv_sec);
  EXPECT_EQ(456700, ts.tv_nsec);
  EXPECT_EQ(Ft(2024, 2, 29, 1, 2, 3) + 4567, FileTimeFromTimespec(ts));
}

TEST(WinTime, CurrentTimesAgree) {
  ScopedTimeZone tz("Asia/Tokyo");
  const FILETIME before = GetSystemTimeAsFileTime();
  SYSTEMTIME sys{}, local{};
  GetSystemTime(&sys);
  GetLocalTime(&local);
  const FILETIME after = GetSystemTimeAsFileTime();
  FILETIME sysFt = 0, localFt = 0, localAsUtc = 0;
  ASSERT_TRUE(SystemTimeToFileTime(sys, &sysFt));
  ASSERT_TRUE(SystemTimeToFileTime(local, &localFt));
  ASSERT_TRUE(LocalFileTimeToFileTime(localFt, &localAsUtc));
  // Milliseconds are truncated, so allow for that below the first reading.
  EXPECT_LE(before - before % 10000, sysFt);
  EXPECT_LE(sysFt, after);
  EXPECT_LE(before - before % 10000, localAsUtc);
  EXPECT_LE(localAsUtc, after);
  SYSTEMTIME check{};
  // The date computed from the local ticks must give the same weekday that GetLocalTime filled in.
  ASSERT_TRUE(FileTimeToSystemTime(localFt, &check));
  EXPECT_EQ(check.wDayOfWeek, local.wDayOfWeek);
}

TEST(WinTime, SteadyTicksNeverGoBack) {
  const TickClock& clock = SteadyTickClock();
  uint64_t last = clock.NowMs();
  // Only the order of 1000 back-to-back readings is checked, not their rate.
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = GetTickCount64();
    ASSERT_LE(last, now);
    last = now;
  }
}

}  // namespace
}  // namespace platform
