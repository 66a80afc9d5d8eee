// Date properties compare as the lists show them: item times converted from
// UTC to local time (archive members keep their local times), the catalog
// time and EXIF dates as stored.
#include <string>

#include <gtest/gtest.h>

#include "Search/QueryTestCatalog.h"
#include "support/scoped_time_zone.h"

namespace {

using coltest::Time;
using hdxtest::ScopedTimeZone;
using querytest::CatalogTarget;
using querytest::Holds;
using querytest::ItemTarget;
using querytest::TestCatalog;

// A query together with the answer it should give.
struct DateCase {
  const wchar_t* query;
  bool result;
};

// `tz` is declared before `t`, so the time zone is set before the catalog is built and is restored
// after the catalog is destroyed.
class QueryDates : public testing::Test {
 protected:
  ScopedTimeZone tz{"Asia/Tokyo"};
  TestCatalog t;
};

TEST_F(QueryDates, ItemTimesCompareInLocalTime) {
  // 2010-04-30 15:30 UTC is 2010-05-01 00:30 in Tokyo.
  t.file->m_updateTime = Time(2010, 4, 30, 15, 30);
  // 14:59 UTC is 23:59 on 30 April in Tokyo, and 15:00 UTC is 00:00 on 1 May.
  t.file->m_createTime = Time(2010, 4, 30, 14, 59);
  t.file->m_accessTime = Time(2010, 4, 30, 15, 0);
  // A date without a time stands for the whole local day: 00:30 on 1 May is = and <= 2010/05/01,
  // but not >. A value that cannot be read makes every comparison false, != included.
  const DateCase cases[] = {
      {L"$.UpdateTime >= 2010/05/01", true},
      {L"$.UpdateTime < 2010/05/01", false},
      {L"$.UpdateTime <= 2010/05/01", true},
      {L"$.UpdateTime = 2010/05/01", true},
      {L"$.UpdateTime != 2010/05/01", false},
      {L"$.UpdateTime > 2010/05/01", false},
      {L"$.UpdateTime = 2010/04/30", false},
      {L"$.UpdateTime = \"2010/05/01 00:30\"", true},
      {L"$.UpdateTime > \"2010/05/01 00:29\"", true},
      {L"$.UpdateTime < \"2010/05/01 00:31\"", true},
      {L"$.UpdateTime = \"2010/04/30 15:30\"", false},
      // Separators are not read, only positions.
      {L"$.UpdateTime = 2010-05-01", true},
      {L"$.UpdateTime = \"2010.05.01T00.30\"", true},
      // Neither 10 nor 16 characters, or no date: false.
      {L"$.UpdateTime = 2010/05/1", false},
      {L"$.UpdateTime != 2010/05/011", false},
      {L"$.UpdateTime != \"2010/05/01 00:3\"", false},
      {L"$.UpdateTime != \"2010/05/01 00:300\"", false},
      {L"$.UpdateTime != 2010/13/01", false},
      {L"$.UpdateTime != 2010/ab/01", false},
      {L"$.UpdateTime != 2010050100", false},
      {L"$.UpdateTime FIND 2010", false},
      {L"$.CreateTime = 2010/04/30", true},  // 23:59 local
      {L"$.CreateTime < 2010/05/01", true},
      {L"$.AccessTime = \"2010/05/01 00:00\"", true},
  };
  // The trace names the query of a failing row.
  for (const DateCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
    EXPECT_EQ(c.result, Holds(c.query, ItemTarget(*t.file)));
  }
}

TEST_F(QueryDates, MinuteValuesMatchOnlyWholeMinutes) {
  // Fifteen seconds past the minute is not equal to the minute value but is after it, and its day
  // is still 1 May.
  t.file->m_updateTime = Time(2010, 4, 30, 15, 30, 15);
  EXPECT_FALSE(Holds(L"$.UpdateTime = \"2010/05/01 00:30\"", ItemTarget(*t.file)));
  EXPECT_TRUE(Holds(L"$.UpdateTime > \"2010/05/01 00:30\"", ItemTarget(*t.file)));
  EXPECT_TRUE(Holds(L"$.UpdateTime = 2010/05/01", ItemTarget(*t.file)));
  t.file->m_updateTime = Time(2010, 4, 30, 15, 30) + 1;  // 100 ns past the minute
  EXPECT_FALSE(Holds(L"$.UpdateTime = \"2010/05/01 00:30\"", ItemTarget(*t.file)));
}

TEST_F(QueryDates, ArchiveMembersKeepTheirLocalTimes) {
  // A member's stored time is already local, so 00:30 compares as 00:30. The same raw value on the
  // zip is taken as UTC and becomes 09:30 in Tokyo.
  t.member->m_updateTime = Time(2010, 5, 1, 0, 30);
  EXPECT_TRUE(Holds(L"$.UpdateTime = \"2010/05/01 00:30\"", ItemTarget(*t.member)));
  EXPECT_FALSE(Holds(L"$.UpdateTime = \"2010/05/01 09:30\"", ItemTarget(*t.member)));
  // The archive itself lies outside any archive.
  t.zip->m_updateTime = Time(2010, 5, 1, 0, 30);
  EXPECT_TRUE(Holds(L"$.UpdateTime = \"2010/05/01 09:30\"", ItemTarget(*t.zip)));
}

TEST_F(QueryDates, AbsentTimesTestFalse) {
  t.file->m_updateTime = Time(2010, 4, 30, 15, 30);
  // With its property flag cleared, the time counts as absent, even though a value is still
  // stored.
  t.file->m_properties &= ~hdx::ITEM_PROP_UPDATE_TIME;
  EXPECT_FALSE(Holds(L"$.UpdateTime != 2000/01/01", ItemTarget(*t.file)));
  // A time beyond what local time can hold gives nothing either.
  t.file->m_properties |= hdx::ITEM_PROP_UPDATE_TIME;
  // The largest signed 64-bit value cannot be converted to local time, so every comparison is
  // false.
  t.file->m_updateTime = 0x7FFFFFFFFFFFFFFFULL;
  EXPECT_FALSE(Holds(L"$.UpdateTime != 2000/01/01", ItemTarget(*t.file)));
}

TEST_F(QueryDates, CatalogTimeIsLocalAlready) {
  // The fields are year, month, day of week, day, hour and minute, giving 2010-05-01 00:30, which
  // is compared without conversion.
  t.catalog->m_time = platform::SYSTEMTIME{2010, 5, 0, 1, 0, 30, 0, 0};
  const DateCase cases[] = {
      {L"CATALOG $.Time = 2010/05/01", true},
      {L"CATALOG $.Time = \"2010/05/01 00:30\"", true},
      {L"CATALOG $.Time < 2010/05/02", true},
      {L"CATALOG $.Time >= \"2010/05/01 00:31\"", false},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
    EXPECT_EQ(c.result, Holds(c.query, CatalogTarget(*t.catalog)));
  }
}

TEST_F(QueryDates, ExifDatesAreTakenAsWritten) {
  // The EXIF value uses colons and ends in a NUL within its 20 bytes. Only positions are read, so
  // it compares as written, with no shift of time zone.
  coltest::ExifValues().Bytes("DateTime", std::string("2010:05:01 00:30:00\0", 20)).AttachTo(*t.file);
  EXPECT_TRUE(Holds(L"$.Exif.DateTime = \"2010/05/01 00:30\"", ItemTarget(*t.file)));
  EXPECT_TRUE(Holds(L"$.Exif.DateTime = 2010/05/01", ItemTarget(*t.file)));
}

TEST(QueryDatesSummerTime, SummerDatesUseTheSummerOffset) {
  // There is no fixture here, so the time zone is set before TestCatalog is built.
  ScopedTimeZone tz("Europe/Berlin");
  TestCatalog t;
  // 22:30 UTC on 31 July is 00:30 on 1 August in summer time (+2).
  t.file->m_updateTime = Time(2010, 7, 31, 22, 30);
  EXPECT_TRUE(Holds(L"$.UpdateTime = \"2010/08/01 00:30\"", ItemTarget(*t.file)));
  EXPECT_TRUE(Holds(L"$.UpdateTime >= 2010/08/01", ItemTarget(*t.file)));
  // 23:30 UTC on 31 January is 00:30 on 1 February in winter time (+1).
  t.file->m_updateTime = Time(2010, 1, 31, 23, 30);
  EXPECT_TRUE(Holds(L"$.UpdateTime = \"2010/02/01 00:30\"", ItemTarget(*t.file)));
}

}  // namespace
