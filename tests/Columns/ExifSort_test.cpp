/*
 * Checks that SortItemsByColumn orders catalog items by EXIF columns, and that GetExifSortKey maps
 * each EXIF column kind to its record key and comparison type. Items come from coltest helpers,
 * and SortNames sorts raw pointers to them and joins their names, so each expected order is a
 * single string. Folders stay first, items lacking the value stay last in both directions, and
 * values compare as dates, integers, reals or case-folded text according to the column's type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Columns/ColumnSort.h"
#include "Columns/ColumnTestItems.h"

namespace {

using namespace hdx;
using coltest::ExifValues;
using coltest::MakeFile;
using coltest::MakeFolder;
using coltest::WithExif;

// Sorts a copy of the raw pointers, so the caller's vector keeps its order between an ascending
// and a descending call. The sort must report success for every kind these tests pass.
std::wstring SortNames(const std::vector<CatalogItemPtr>& items, int kind, bool ascending) {
  std::vector<CatalogItem*> list;
  for (const CatalogItemPtr& item : items) list.push_back(item.get());
  EXPECT_TRUE(SortItemsByColumn(list.data(), list.data() + list.size(), kind, ascending));
  std::wstring names;
  // Names are joined with single spaces and no leading space, so the expected strings read "a b
  // c".
  for (const CatalogItem* item : list) names += (names.empty() ? L"" : L" ") + item->m_name;
  return names;
}

// The folder leads and both value-less items trail in either direction, with "nokey" (a record
// without the key) before "noexif" (no record at all). Only the items that hold the value swap
// places.
TEST(ExifSort, ItemsWithoutTheValueComeLastInBothDirections) {
  std::vector<CatalogItemPtr> items = {
      MakeFile(L"noexif"),
      WithExif(L"iso1600", [](ExifValues& v) { v.Int("ISOEquivalent", 1600); }),
      WithExif(L"nokey", [](ExifValues& v) { v.Int("Flash", 0); }),
      WithExif(L"iso100", [](ExifValues& v) { v.Int("ISOEquivalent", 100); }),
      MakeFolder(L"dir"),
  };
  EXPECT_EQ(SortNames(items, COL_EXIF_ISOEQUIVALENT, true), L"dir iso100 iso1600 nokey noexif");
  EXPECT_EQ(SortNames(items, COL_EXIF_ISOEQUIVALENT, false), L"dir iso1600 iso100 nokey noexif");
}

// In each case "first" must precede "second" when ascending and follow it when descending, and an
// item with an empty record stays last.
TEST(ExifSort, ValuesCompareByTheirType) {
  struct Case {
    const char* name;
    int kind;
    std::function<void(ExifValues&)> first, second;
  };
  const Case cases[] = {
      {"seconds of a date", COL_EXIF_DATETIME,
       [](ExifValues& v) { v.Bytes("DateTime", std::string("2021:05:06 07:08:09\0", 20)); },
       [](ExifValues& v) { v.Bytes("DateTime", std::string("2021:05:06 07:08:10\0", 20)); }},
      {"date, not text", COL_EXIF_DATETIME, [](ExifValues& v) { v.Bytes("DateTime", "2021:5:6 7:8:9"); },
       [](ExifValues& v) { v.Bytes("DateTime", "2021:05:06 07:08:10"); }},
      {"integers", COL_EXIF_ISOEQUIVALENT, [](ExifValues& v) { v.Int("ISOEquivalent", 100); },
       [](ExifValues& v) { v.Int("ISOEquivalent", 1600); }},
      {"negative integers", COL_EXIF_FLASH, [](ExifValues& v) { v.Int("Flash", -1); },
       [](ExifValues& v) { v.Int("Flash", 0); }},
      {"integer from another stored type", COL_EXIF_HEIGHT, [](ExifValues& v) { v.Double("Height", 9.5); },
       [](ExifValues& v) { v.Int("Height", 10); }},
      {"rationals", COL_EXIF_EXPOSURETIME, [](ExifValues& v) { v.Rational("ExposureTime", 1, 250); },
       [](ExifValues& v) { v.Rational("ExposureTime", 1, 60); }},
      {"signed rationals", COL_EXIF_EXPOSUREBIAS,
       [](ExifValues& v) { v.Rational("ExposureBias", static_cast<uint32_t>(-2), 3, true); },
       [](ExifValues& v) { v.Rational("ExposureBias", 1, 3, true); }},
      {"distance", COL_EXIF_DISTANCE, [](ExifValues& v) { v.Rational("Distance", 3, 1); },
       [](ExifValues& v) { v.Rational("Distance", 20, 1); }},
      {"folded text", COL_EXIF_CAMERAMAKE, [](ExifValues& v) { v.Bytes("CameraMake", "alpha"); },
       [](ExifValues& v) { v.Bytes("CameraMake", "Beta"); }},
      {"gps text", COL_EXIF_GPS_ALTITUDE, [](ExifValues& v) { v.Rational("GPS.Altitude", 100, 1); },
       [](ExifValues& v) { v.Rational("GPS.Altitude", 20, 1); }},
      {"latitude text", COL_EXIF_GPS_LATITUDE,
       [](ExifValues& v) {
         v.Int("GPS.Latitude.Component", 2).Rational("GPS.Latitude.d", 12, 1).Rational("GPS.Latitude.m", 1, 1);
       },
       [](ExifValues& v) {
         v.Int("GPS.Latitude.Component", 2).Rational("GPS.Latitude.d", 3, 1).Rational("GPS.Latitude.m", 1, 1);
       }},
      {"time stamp text", COL_EXIF_GPS_TIMESTAMP,
       [](ExifValues& v) {
         v.Rational("GPS.TimeStamp.h", 1, 1).Rational("GPS.TimeStamp.m", 0, 1).Rational("GPS.TimeStamp.s", 0, 1);
       },
       [](ExifValues& v) {
         v.Rational("GPS.TimeStamp.h", 2, 1).Rational("GPS.TimeStamp.m", 0, 1).Rational("GPS.TimeStamp.s", 0, 1);
       }},
  };
  // Items are inserted as second, first, none, so a sort that did nothing would fail the ascending
  // check.
  for (const Case& c : cases) {
    // The trace names the case, because several cases share one column kind.
    SCOPED_TRACE(c.name);
    std::vector<CatalogItemPtr> items = {
        WithExif(L"second", c.second),
        WithExif(L"first", c.first),
        WithExif(L"none", [](ExifValues&) {}),
    };
    EXPECT_EQ(SortNames(items, c.kind, true), L"first second none");
    EXPECT_EQ(SortNames(items, c.kind, false), L"second first none");
  }
}

// This test mixes readable values with ones stored in the wrong form.
TEST(ExifSort, ValuesInAnotherFormRankAfterReadableOnes) {
  // A date or rational stored in another form cannot be read as one; it
  // sorts after the readable values, ordered by its text.
  std::vector<CatalogItemPtr> dates = {
      WithExif(L"number", [](ExifValues& v) { v.Int("DateTime", 1); }),
      WithExif(L"late", [](ExifValues& v) { v.Bytes("DateTime", "2022:01:01 00:00:00"); }),
      WithExif(L"early", [](ExifValues& v) { v.Bytes("DateTime", "2000:01:01 00:00:00"); }),
  };
  EXPECT_EQ(SortNames(dates, COL_EXIF_DATETIME, true), L"early late number");
  EXPECT_EQ(SortNames(dates, COL_EXIF_DATETIME, false), L"late early number");

  std::vector<CatalogItemPtr> reals = {
      WithExif(L"short", [](ExifValues& v) { v.Bytes("FNumber", "\1\2\3"); }),
      WithExif(L"f4", [](ExifValues& v) { v.Rational("FNumber", 4, 1); }),
      WithExif(L"f2", [](ExifValues& v) { v.Rational("FNumber", 2, 1); }),
  };
  EXPECT_EQ(SortNames(reals, COL_EXIF_FNUMBER, true), L"f2 f4 short");
  EXPECT_EQ(SortNames(reals, COL_EXIF_FNUMBER, false), L"f4 f2 short");
}

// The latitude column sorts by its component-count key and the time stamp by its hour key. Both
// compare as text, like the other GPS columns.
TEST(ExifSort, KeysAndTypesOfTheColumns) {
  struct Case {
    int kind;
    const char* key;
    ExifSortType type;
  };
  const Case cases[] = {
      {COL_EXIF_VERSION, "Version", EXIF_SORT_TEXT},
      {COL_EXIF_DATETIME, "DateTime", EXIF_SORT_DATE},
      {COL_EXIF_ISOEQUIVALENT, "ISOEquivalent", EXIF_SORT_INTEGER},
      {COL_EXIF_WHITEBALANCE, "Whitebalance", EXIF_SORT_INTEGER},
      {COL_EXIF_APERTURE, "Aperture", EXIF_SORT_REAL},
      {COL_EXIF_DISTANCE, "Distance", EXIF_SORT_REAL},
      {COL_EXIF_BRIGHTNESS, "Brightness", EXIF_SORT_REAL},
      {COL_EXIF_GPS_LATITUDE, "GPS.Latitude.Component", EXIF_SORT_TEXT},
      {COL_EXIF_GPS_TIMESTAMP, "GPS.TimeStamp.h", EXIF_SORT_TEXT},
      {COL_EXIF_GPS_MAPDATUM, "GPS.MapDatum", EXIF_SORT_TEXT},
  };
  for (const Case& c : cases) {
    const char* key = nullptr;
    // Preset to -1, so the check proves the call writes the type rather than leaving it unset.
    ExifSortType type = -1;
    ASSERT_TRUE(GetExifSortKey(c.kind, &key, &type)) << c.kind;
    EXPECT_STREQ(key, c.key);
    EXPECT_EQ(type, c.type) << c.kind;
  }
  const char* key;
  ExifSortType type;
  // Every kind below COL_EXIF_VERSION has no EXIF sort key, and every kind from there to
  // COLUMN_KIND_COUNT has one.
  for (int kind = 0; kind < COL_EXIF_VERSION; ++kind) EXPECT_FALSE(GetExifSortKey(kind, &key, &type)) << kind;
  for (int kind = COL_EXIF_VERSION; kind < COLUMN_KIND_COUNT; ++kind)
    EXPECT_TRUE(GetExifSortKey(kind, &key, &type)) << kind;
}

}  // namespace
