/*
 * Checks that ColumnText turns the EXIF record attached to a catalog item into the display text of
 * each EXIF column kind. Every case makes a fresh CatalogItem, fills a coltest ExifValues builder
 * with keys stored as bytes, integers, doubles or rationals, attaches it, and compares the
 * returned wide string. The tables cover plain values, enumerated codes, shutter speed, values
 * stored in a form the column cannot read, GPS texts and the direct GPS getters. An empty string
 * is expected whenever the record, the key or the readable form is missing.
 */
#include "Columns/ExifColumnText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Columns/ColumnTestItems.h"
#include "Columns/ColumnText.h"

namespace {

using coltest::ExifValues;
using hdx::CatalogItem;

// One table row: a label for failure traces, a function that fills the values, the column kind to
// render and the exact text expected.
struct ExifCase {
  const char* name;
  std::function<void(ExifValues&)> fill;
  int kind;
  const wchar_t* text;
};

// Each case gets its own item and value set, so no key from an earlier case can reach a later one.
// The fill must run before AttachTo, so the attached record holds the case's values.
void Check(const ExifCase& c) {
  SCOPED_TRACE(c.name);
  CatalogItem item;
  ExifValues values;
  c.fill(values);
  values.AttachTo(item);
  EXPECT_EQ(ColumnText(&item, c.kind), c.text);
}

// Both an item with no EXIF record and an item whose record holds only an unrelated key must give
// empty text.
TEST(ExifColumnText, EmptyWithoutTheRecordOrTheKey) {
  CatalogItem bare;
  CatalogItem other;
  ExifValues().Int("SomethingElse", 1).AttachTo(other);
  // Walks every kind from COL_EXIF_VERSION up to COLUMN_KIND_COUNT, so any kind added in that
  // range is checked too.
  for (int kind = COL_EXIF_VERSION; kind < COLUMN_KIND_COUNT; ++kind) {
    EXPECT_EQ(ColumnText(&bare, kind), L"") << kind;
    EXPECT_EQ(ColumnText(&other, kind), L"") << kind;
  }
}

TEST(ExifColumnText, TextsOfStoredValues) {
  // Focal length 55/10 shows as "5.50 mm" and 1/4 sec as "0.25". Aperture is read only from the
  // derived "=ApertureFNumber" double, rounded to one decimal (5.657 gives "F5.7"), so a raw
  // Aperture rational alone gives empty text. Resolutions show six decimals plus the raw fraction,
  // keep unsigned values above the int range (3000000000), honour signed ones (-3/2 gives -1.5)
  // and show 0.000000 for a zero denominator. Brightness 1/8 shows six decimals with no fraction.
  const ExifCase cases[] = {
      {"version", [](ExifValues& v) { v.Bytes("Version", "0220"); }, COL_EXIF_VERSION, L"0.2.2.0"},
      {"maker", [](ExifValues& v) { v.Bytes("CameraMake", std::string("Fernco\0\0", 8)); }, COL_EXIF_CAMERAMAKE,
       L"Fernco"},
      {"model", [](ExifValues& v) { v.Bytes("CameraModel", "FX-10"); }, COL_EXIF_CAMERAMODEL, L"FX-10"},
      {"date", [](ExifValues& v) { v.Bytes("DateTime", std::string("2021:05:06 07:08:09\0", 20)); }, COL_EXIF_DATETIME,
       L"2021:05:06 07:08:09"},
      {"software", [](ExifValues& v) { v.Bytes("Software", "Ver 1.0"); }, COL_EXIF_SOFTWARE, L"Ver 1.0"},
      {"copyright", [](ExifValues& v) { v.Bytes("Copyright", "me"); }, COL_EXIF_COPYRIGHT, L"me"},
      {"high bytes widen as the program did", [](ExifValues& v) { v.Bytes("Comment", "a\xB1"); }, COL_EXIF_COMMENT,
       L"a\xFFB1"},
      {"height", [](ExifValues& v) { v.Int("Height", 480); }, COL_EXIF_HEIGHT, L"480"},
      {"width", [](ExifValues& v) { v.Int("Width", 640); }, COL_EXIF_WIDTH, L"640"},
      {"image height", [](ExifValues& v) { v.Int("ImageHeight", 3000); }, COL_EXIF_IMAGEHEIGHT, L"3000"},
      {"image width", [](ExifValues& v) { v.Int("ImageWidth", 4000); }, COL_EXIF_IMAGEWIDTH, L"4000"},
      {"focal length", [](ExifValues& v) { v.Rational("FocalLength", 55, 10); }, COL_EXIF_FOCALLENGTH, L"5.50 mm"},
      {"exposure time", [](ExifValues& v) { v.Rational("ExposureTime", 1, 4); }, COL_EXIF_EXPOSURETIME, L"0.25 sec"},
      {"f-number", [](ExifValues& v) { v.Rational("FNumber", 28, 10); }, COL_EXIF_FNUMBER, L"F2.80"},
      {"aperture", [](ExifValues& v) { v.Double("=ApertureFNumber", 5.657); }, COL_EXIF_APERTURE, L"F5.7"},
      {"aperture before derivation", [](ExifValues& v) { v.Rational("Aperture", 5, 1); }, COL_EXIF_APERTURE, L""},
      {"distance", [](ExifValues& v) { v.Rational("Distance", 3, 2); }, COL_EXIF_DISTANCE, L"1.50 m"},
      {"exposure bias", [](ExifValues& v) { v.Rational("ExposureBias", static_cast<uint32_t>(-2), 3, true); },
       COL_EXIF_EXPOSUREBIAS, L"-0.67"},
      {"white balance", [](ExifValues& v) { v.Int("Whitebalance", 1); }, COL_EXIF_WHITEBALANCE, L"1"},
      {"iso", [](ExifValues& v) { v.Int("ISOEquivalent", 1600); }, COL_EXIF_ISOEQUIVALENT, L"1600"},
      {"compression", [](ExifValues& v) { v.Int("CompressionLevel", 4); }, COL_EXIF_COMPRESSIONLEVEL, L"4"},
      {"x resolution", [](ExifValues& v) { v.Rational("XResolution", 72, 1); }, COL_EXIF_XRESOLUTION,
       L"72.000000 (72/1)"},
      {"y resolution unsigned", [](ExifValues& v) { v.Rational("YResolution", 3000000000u, 1); }, COL_EXIF_YRESOLUTION,
       L"3000000000.000000 (3000000000/1)"},
      {"y resolution signed", [](ExifValues& v) { v.Rational("YResolution", static_cast<uint32_t>(-3), 2, true); },
       COL_EXIF_YRESOLUTION, L"-1.500000 (-3/2)"},
      {"zero denominator", [](ExifValues& v) { v.Rational("XResolution", 5, 0); }, COL_EXIF_XRESOLUTION,
       L"0.000000 (5/0)"},
      {"brightness", [](ExifValues& v) { v.Rational("Brightness", 1, 8, true); }, COL_EXIF_BRIGHTNESS, L"0.125000"},
      {"comment", [](ExifValues& v) { v.Bytes("Comment", "hello"); }, COL_EXIF_COMMENT, L"hello"},
  };
  // Check traces each case by its name, so a failure names the row that broke.
  for (const ExifCase& c : cases) Check(c);
}

// Integer codes map to fixed texts. Orientation has texts only for 1 to 8, so 0 and 9 are empty.
// Flash has texts for 0 and 1, and any other value, negative ones included, falls back to a text
// that carries the number in parentheses. A MeteringMode of 255 shares the text of 0.
// ExposureProgram is empty outside 0 to 8. A ResolutionUnit of 1 shows "unknown(1)".
TEST(ExifColumnText, Enumerations) {
  struct Enum {
    const char* key;
    int kind;
    int value;
    const wchar_t* text;
  };
  const Enum cases[] = {
      {"Orientation", COL_EXIF_ORIENTATION, 0, L""},
      {"Orientation", COL_EXIF_ORIENTATION, 1, L"top left-side"},
      {"Orientation", COL_EXIF_ORIENTATION, 2, L"top right-side"},
      {"Orientation", COL_EXIF_ORIENTATION, 3, L"bottom right-side"},
      {"Orientation", COL_EXIF_ORIENTATION, 4, L"bottom left-side"},
      {"Orientation", COL_EXIF_ORIENTATION, 5, L"left-side top"},
      {"Orientation", COL_EXIF_ORIENTATION, 6, L"right-side top"},
      {"Orientation", COL_EXIF_ORIENTATION, 7, L"right-side bottom"},
      {"Orientation", COL_EXIF_ORIENTATION, 8, L"left-side bottom"},
      {"Orientation", COL_EXIF_ORIENTATION, 9, L""},
      {"Flash", COL_EXIF_FLASH, 0, L"未使用"},
      {"Flash", COL_EXIF_FLASH, 1, L"使用"},
      {"Flash", COL_EXIF_FLASH, 2, L"不明(2)"},
      {"Flash", COL_EXIF_FLASH, -5, L"不明(-5)"},
      {"MeteringMode", COL_EXIF_METERINGMODE, 0, L"その他"},
      {"MeteringMode", COL_EXIF_METERINGMODE, 1, L"平均"},
      {"MeteringMode", COL_EXIF_METERINGMODE, 2, L"中央重点"},
      {"MeteringMode", COL_EXIF_METERINGMODE, 3, L"スポット"},
      {"MeteringMode", COL_EXIF_METERINGMODE, 4, L"マルチスポット"},
      {"MeteringMode", COL_EXIF_METERINGMODE, 5, L"分割測光"},
      {"MeteringMode", COL_EXIF_METERINGMODE, 6, L"部分測光"},
      {"MeteringMode", COL_EXIF_METERINGMODE, 255, L"その他"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, -1, L""},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 0, L"未定義"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 1, L"マニュアル"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 2, L"ノーマルプログラム"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 3, L"露出優先"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 4, L"シャッター優先"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 5, L"creative プログラム"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 6, L"action プログラム"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 7, L"ポートレイトモード"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 8, L"ランドスケープモード"},
      {"ExposureProgram", COL_EXIF_EXPOSUREPROGRAM, 9, L""},
      {"ResolutionUnit", COL_EXIF_RESOLUTIONUNIT, 1, L"unknown(1)"},
      {"ResolutionUnit", COL_EXIF_RESOLUTIONUNIT, 2, L"inch"},
      {"ResolutionUnit", COL_EXIF_RESOLUTIONUNIT, 3, L"cm"},
  };
  // Each row gets a new item holding only its one key, and a failure reports the key and the code.
  for (const Enum& e : cases) {
    CatalogItem item;
    ExifValues().Int(e.key, e.value).AttachTo(item);
    EXPECT_EQ(ColumnText(&item, e.kind), e.text) << e.key << " " << e.value;
  }
}

// The stored value is an exponent of two. Positive values give a fraction of a second, and values
// below zero give a length in seconds.
TEST(ExifColumnText, ShutterSpeed) {
  struct Speed {
    uint32_t numerator, denominator;
    bool isSigned;
    const wchar_t* text;
  };
  // Worked values: 8 gives 2^8 = 256, so "1/256 sec". 0 gives 2^0 = 1, so "1/1 sec". -3 gives 2^3
  // = 8 seconds, and -1/2 gives 2^0.5, about 1.41 seconds. 4000 would give 2^4000, which is
  // clamped to 2147483647.
  const Speed cases[] = {
      {8, 1, false, L"1/256 sec"},
      {13, 2, false, L"1/91 sec"},  // 2^6.5 is about 90.5
      {0, 1, false, L"1/1 sec"},
      // Exposures longer than a second show their length.
      {static_cast<uint32_t>(-3), 1, true, L"8.00 sec"},
      {static_cast<uint32_t>(-1), 2, true, L"1.41 sec"},
      // Far beyond any int: held at the largest.
      {4000, 1, false, L"1/2147483647 sec"},
  };
  for (const Speed& s : cases) {
    CatalogItem item;
    // Negative exponents are encoded as signed rationals by passing isSigned, the numerator being
    // the two's-complement bit pattern.
    ExifValues().Rational("ShutterSpeed", s.numerator, s.denominator, s.isSigned).AttachTo(item);
    EXPECT_EQ(ColumnText(&item, COL_EXIF_SHUTTERSPEED), s.text) << s.numerator << "/" << s.denominator;
  }
}

// A value stored in a form the column does not expect must yield empty text rather than reading
// past its own bytes. The exceptions are these: a version whose trailing bytes are zero still
// renders its leading digits, and a height stored as bytes renders as "0". Rational columns reject
// byte strings of eight or thirteen bytes, text columns reject integers, and shutter speed rejects
// a double.
TEST(ExifColumnText, ValuesOfTheWrongFormReadNothingBeyondThemselves) {
  const ExifCase cases[] = {
      {"short version", [](ExifValues& v) { v.Bytes("Version", "02"); }, COL_EXIF_VERSION, L""},
      {"version as a number", [](ExifValues& v) { v.Int("Version", 0x30323230); }, COL_EXIF_VERSION, L""},
      {"version with a zero byte", [](ExifValues& v) { v.Bytes("Version", std::string("02\0\0", 4)); },
       COL_EXIF_VERSION, L"0.2."},
      {"short gps version", [](ExifValues& v) { v.Bytes("GPS.Version", "\2\2"); }, COL_EXIF_GPS_VERSION, L""},
      {"short rational", [](ExifValues& v) { v.Bytes("FocalLength", "12345678"); }, COL_EXIF_FOCALLENGTH, L""},
      {"rational as a number", [](ExifValues& v) { v.Int("ExposureTime", 5); }, COL_EXIF_EXPOSURETIME, L""},
      {"long rational", [](ExifValues& v) { v.Bytes("XResolution", std::string(13, '\1')); }, COL_EXIF_XRESOLUTION,
       L""},
      {"text as a number", [](ExifValues& v) { v.Int("CameraMake", 7); }, COL_EXIF_CAMERAMAKE, L""},
      {"empty bytes", [](ExifValues& v) { v.Bytes("Software", ""); }, COL_EXIF_SOFTWARE, L""},
      {"integer from bytes", [](ExifValues& v) { v.Bytes("Height", "480"); }, COL_EXIF_HEIGHT, L"0"},
      {"shutter speed as a number", [](ExifValues& v) { v.Double("ShutterSpeed", 8); }, COL_EXIF_SHUTTERSPEED, L""},
  };
  for (const ExifCase& c : cases) Check(c);
}

// GPS columns assemble text from several keys. Parts are truncated to integers, so 229/10 seconds
// shows as 22 and 123.4 m as 123. The reference letter is appended after a space when it is
// present.
TEST(ExifColumnText, GpsTexts) {
  // Declares three parts but stores only degrees and minutes. The latitude cases add seconds or
  // the reference on top of it, and a missing part is simply left out.
  auto latitude = [](ExifValues& v) {
    v.Int("GPS.Latitude.Component", 3).Rational("GPS.Latitude.d", 35, 1).Rational("GPS.Latitude.m", 41, 1);
  };
  const ExifCase cases[] = {
      {"version", [](ExifValues& v) { v.Bytes("GPS.Version", std::string("\2\3\0\xC8", 4)); }, COL_EXIF_GPS_VERSION,
       L"2.3.0.200"},
      {"latitude",
       [&](ExifValues& v) {
         // With seconds 22.9 and reference "N", the full text is "35 41 22 N".
         latitude(v);
         v.Rational("GPS.Latitude.s", 229, 10).Bytes("GPS.LatitudeRef", std::string("N\0", 2));
       },
       COL_EXIF_GPS_LATITUDE, L"35 41 22 N"},
      {"latitude without seconds",
       [&](ExifValues& v) {
         // Seconds are absent even though the count says three, so the text keeps only degrees and
         // minutes plus the reference.
         latitude(v);
         v.Bytes("GPS.LatitudeRef", std::string("N\0", 2));
       },
       COL_EXIF_GPS_LATITUDE, L"35 41 N"},
      {"latitude without reference", latitude, COL_EXIF_GPS_LATITUDE, L"35 41"},
      {"reference without degrees",
       [](ExifValues& v) {
         // Degrees are missing, so that part renders as nothing. The text then holds only the
         // separator and "N", because the minutes are not shown.
         v.Int("GPS.Latitude.Component", 2).Rational("GPS.Latitude.m", 41, 1).Bytes("GPS.LatitudeRef", "N");
       },
       COL_EXIF_GPS_LATITUDE, L" N"},
      {"parts without the component count",
       [](ExifValues& v) {
         // Without GPS.Latitude.Component the parts are ignored entirely and the text is empty.
         v.Rational("GPS.Latitude.d", 35, 1).Rational("GPS.Latitude.m", 41, 1).Bytes("GPS.LatitudeRef", "N");
       },
       COL_EXIF_GPS_LATITUDE, L""},
      {"longitude",
       [](ExifValues& v) {
         // Longitude follows the same key layout as latitude, under its own prefix.
         v.Int("GPS.Longitude.Component", 3)
             .Rational("GPS.Longitude.d", 139, 1)
             .Rational("GPS.Longitude.m", 45, 1)
             .Rational("GPS.Longitude.s", 30, 1)
             .Bytes("GPS.LongitudeRef", "E");
       },
       COL_EXIF_GPS_LONGITUDE, L"139 45 30 E"},
      {"altitude", [](ExifValues& v) { v.Rational("GPS.Altitude", 1234, 10); }, COL_EXIF_GPS_ALTITUDE, L"123"},
      {"altitude above sea level",
       [](ExifValues& v) { v.Rational("GPS.Altitude", 1234, 10).Bytes("GPS.AltitudeRef", std::string(1, '\0')); },
       COL_EXIF_GPS_ALTITUDE, L"123"},
      {"altitude below sea level",
       [](ExifValues& v) { v.Rational("GPS.Altitude", 1234, 10).Bytes("GPS.AltitudeRef", "\1"); },
       COL_EXIF_GPS_ALTITUDE, L"-123"},
      {"altitude beyond an int", [](ExifValues& v) { v.Rational("GPS.Altitude", 4000000000u, 1); },
       COL_EXIF_GPS_ALTITUDE, L"-2147483648"},
      {"time stamp",
       [](ExifValues& v) {
         // A time stamp needs all three parts. Seconds of 99/10 truncate to 9, and dropping the
         // seconds key empties the text. In the altitude rows above, a reference byte of 1 negates
         // the value, and 4000000000 truncated into an int gives -2147483648.
         v.Rational("GPS.TimeStamp.h", 13, 1).Rational("GPS.TimeStamp.m", 5, 1).Rational("GPS.TimeStamp.s", 99, 10);
       },
       COL_EXIF_GPS_TIMESTAMP, L"13 5 9"},
      {"time stamp without seconds",
       [](ExifValues& v) { v.Rational("GPS.TimeStamp.h", 13, 1).Rational("GPS.TimeStamp.m", 5, 1); },
       COL_EXIF_GPS_TIMESTAMP, L""},
      {"image direction",
       [](ExifValues& v) { v.Rational("GPS.ImageDirection", 2705, 10).Bytes("GPS.ImageDirectionRef", "T"); },
       COL_EXIF_GPS_IMAGEDIRECTION, L"270 T"},
      {"image direction without reference", [](ExifValues& v) { v.Rational("GPS.ImageDirection", 90, 1); },
       COL_EXIF_GPS_IMAGEDIRECTION, L"90"},
      {"map datum", [](ExifValues& v) { v.Bytes("GPS.MapDatum", std::string("WGS-84\0", 7)); }, COL_EXIF_GPS_MAPDATUM,
       L"WGS-84"},
  };
  // The version row shows GPS version bytes printed unsigned, so 0xC8 gives 200, unlike the
  // sign-widened bytes of the comment text.
  for (const ExifCase& c : cases) Check(c);
}

// The per-column GPS getters give the same texts as the table, and a null item gives empty text.
TEST(ExifColumnText, DirectGettersMatchTheTable) {
  CatalogItem item;
  ExifValues()
      .Bytes("GPS.Version", std::string("\2\2\0\0", 4))
      .Int("GPS.Latitude.Component", 2)
      .Rational("GPS.Latitude.d", 1, 1)
      .Rational("GPS.Latitude.m", 2, 1)
      .Bytes("GPS.MapDatum", "TOKYO")
      .AttachTo(item);
  EXPECT_EQ(ColumnTextExif_GPS_Version(&item), L"2.2.0.0");
  // A component count of two with degrees 1 and minutes 2 renders "1 2" and has no reference
  // suffix.
  EXPECT_EQ(ColumnTextExif_GPS_Latitude(&item), L"1 2");
  EXPECT_EQ(ColumnTextExif_GPS_Longitude(&item), L"");
  EXPECT_EQ(ColumnTextExif_GPS_MapDatum(&item), L"TOKYO");
  EXPECT_EQ(ColumnTextExif_GPS_MapDatum(nullptr), L"");
}

}  // namespace
