/*
 * Checks ParseExifDateTime, which reads up to six numeric fields (year, month, day, hour, minute,
 * second) from a date text of a given byte length into a platform::FILETIME. Missing trailing
 * fields count as zero, and text after the sixth field is ignored. Fields that make no valid
 * calendar time, or no number at all, produce the zero time. The Parse helper presets a nonzero
 * output, so the tests can tell a written zero from an untouched value.
 */
#include "Columns/ExifDateTime.h"

#include <gtest/gtest.h>

#include <string>

#include "Columns/ColumnTestItems.h"

namespace {

using coltest::Time;

// The length passed is the string's full size, so embedded or trailing zero bytes are part of the
// text the parser sees.
platform::FILETIME Parse(const std::string& text) {
  platform::FILETIME out = 12345;  // overwritten in every case
  ParseExifDateTime(text.data(), static_cast<unsigned>(text.size()), &out);
  return out;
}

TEST(ParseExifDateTime, ReadsTheSixFields) {
  struct Case {
    const char* name;
    std::string text;
    platform::FILETIME time;
  };
  // A run of digits ends at the first non-digit, whatever it is, so "2021x:5y" still reads 2021
  // and 5. A field is cut to fifteen digits and the rest of it is dropped, so the seventeen-digit
  // run still yields the year 2021.
  const Case cases[] = {
      {"plain", "2021:05:06 07:08:09", Time(2021, 5, 6, 7, 8, 9)},
      {"with the stored zero byte", std::string("2021:05:06 07:08:09\0", 20), Time(2021, 5, 6, 7, 8, 9)},
      {"without seconds", "2021:05:06 07:08", Time(2021, 5, 6, 7, 8, 0)},
      {"date only", "2021:05:06", Time(2021, 5, 6, 0, 0, 0)},
      {"text after the sixth field", "2021:05:06 07:08:09:77 junk", Time(2021, 5, 6, 7, 8, 9)},
      {"digits then letters", "2021x:5y:6 7:8:9z", Time(2021, 5, 6, 7, 8, 9)},
      {"one-digit fields", "2021:5:6 7:8:9", Time(2021, 5, 6, 7, 8, 9)},
      {"leap day", "2020:02:29 23:59:59", Time(2020, 2, 29, 23, 59, 59)},
      {"seventeen-byte field cut to fifteen", "00000000000202199:05:06 07:08:09", Time(2021, 5, 6, 7, 8, 9)},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.time) << c.name;
}

TEST(ParseExifDateTime, FieldsThatMakeNoTimeGiveTheZeroTime) {
  // Each text breaks a rule: month 13 or 0, 30 February in a non-leap year, hour 24, minute 60, a
  // year as early as 1600, no digits, a leading minus, or a field too large to read. Each must
  // give 0.
  const std::string texts[] = {
      "",
      "    :  :     :  :  ",
      "2021:13:06 07:08:09",
      "2021:00:06 07:08:09",
      "2021:02:30 07:08:09",
      "2021:05:06 24:00:00",
      "2021:05:06 07:60:00",
      "1600:12:31 23:59:59",
      "abcd:ef:gh ij:kl:mm",
      "-2021:05:06 07:08:09",
      "99999999999999999999:05:06 07:08:09",
  };
  for (const std::string& text : texts) EXPECT_EQ(Parse(text), 0u) << text;
}

// The parser stops at the given length even though the buffer holds more. Sixteen bytes leave the
// seconds out, so they read as zero.
TEST(ParseExifDateTime, OnlyTheGivenLengthIsRead) {
  const char text[] = "2021:05:06 07:08:09";
  platform::FILETIME out = 0;
  ParseExifDateTime(text, 16, &out);  // "2021:05:06 07:08"
  EXPECT_EQ(out, Time(2021, 5, 6, 7, 8, 0));
}

}  // namespace
