/*
 * Tests a string-keyed dictionary of FqxValue and the ExifRational value built on it. The
 * dictionary tests check that Set stores a value sharing its record with the caller, raising the
 * count to 2. They also check that replacing a key drops the old share, that lookups match exact
 * bytes, that Get throws with an empty message on a miss, and that iteration runs in byte order.
 * The rational tests check that only the flag's lowest byte chooses signed or unsigned division,
 * and that the value lies in a twelve-byte little-endian byte string.
 */
#include "libfqx/dict/fqx_dict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libfqx/dict/fqx_exif_rational.h"

namespace {

TEST(TypedDict, SetInsertsOrReplacesAndGetShares) {
  FqxDict dict;
  FqxValue width;
  width.SetInt32(640);
  dict.Set("Width", width);
  EXPECT_EQ(width.GetRecord().count, 2);  // the dictionary's copy shares it

  FqxValue wider;
  wider.SetUInt32(1280);
  dict.Set("Width", wider);
  EXPECT_EQ(dict.size(), 1u);
  // Replacing "Width" keeps one entry and drops the dictionary's share of the first value, so its
  // count falls back to 1.
  EXPECT_EQ(width.GetRecord().count, 1);
  FqxValue got = dict.Get("Width");
  // Get hands back a value sharing the stored record, the one `wider` holds, not a fresh copy of
  // it.
  EXPECT_EQ(&got.GetRecord(), &wider.GetRecord());
  EXPECT_EQ(got.ToInt32(), 1280);

  // The caller setting its value again leaves the stored one alone.
  wider.SetInt32(1);
  EXPECT_EQ(dict.Get("Width").ToInt32(), 1280);
}

TEST(TypedDict, MissingKeyThrowsWithAnEmptyMessage) {
  FqxDict dict;
  FqxValue v;
  v.SetBool(true);
  dict.Set("Flash", v);
  EXPECT_TRUE(dict.Has("Flash"));
  EXPECT_FALSE(dict.Has("flash"));  // keys are exact bytes
  EXPECT_FALSE(dict.Has(""));
  ASSERT_NE(dict.Find("Flash"), nullptr);
  EXPECT_EQ(&dict.Find("Flash")->GetRecord(), &v.GetRecord());
  EXPECT_EQ(dict.Find("flash"), nullptr);
  // The six-byte key with a trailing NUL is a different key from "Flash", so Find misses it.
  EXPECT_EQ(dict.Find(std::string_view("Flash\0", 6)), nullptr);
  try {
    dict.Get("flash");
    FAIL() << "no exception";
  } catch (const fqx::fqx_dict_exception& e) {
    EXPECT_STREQ(e.what(), "");
  }
  EXPECT_EQ(dict.size(), 1u);  // a failed lookup adds nothing
}

TEST(TypedDict, KeysRunInByteOrder) {
  FqxDict dict;
  FqxValue v;
  for (const char* key : {"b", "\xC3\xA9", "GPS.Version", "a", "B", "GPS"}) dict.Set(key, v);
  std::vector<std::string> keys;
  for (const auto& [key, value] : dict) keys.push_back(key);
  // Plain byte order puts uppercase before lowercase and the key led by byte 0xC3 last; "GPS"
  // precedes "GPS.Version" as its prefix.
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "GPS", "GPS.Version", "a", "b", "\xC3\xA9"}));
}

TEST(ExifRationalValue, QuotientBySignedness) {
  struct Case {
    int32_t flag;
    uint32_t numerator;
    uint32_t denominator;
    double quotient;
  };
  // Traced: a zero denominator gives 0.0 either way; with flag 1, 0xFFFFFFFF reads as -1, so -1/2
  // = -0.5, but unsigned it is 4294967295/2 = 2147483647.5; signed 0x80000000/0xFFFFFFFF is
  // -2147483648/-1 = 2147483648.0; 0xFFFFFFFE is -2, so 10/-2 = -5.0.
  const Case kCases[] = {
      {0, 1, 0, 0.0},
      {1, 1, 0, 0.0},
      {0, 1, 3, 1.0 / 3.0},
      {1, 0xFFFFFFFF, 2, -0.5},
      {0, 0xFFFFFFFF, 2, 2147483647.5},
      {0x100, 0xFFFFFFFF, 2, 2147483647.5},  // only the lowest byte is the flag
      {1, 0x80000000, 0xFFFFFFFF, 2147483648.0},
      {1, 10, 0xFFFFFFFE, -5.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.flag << ": " << c.numerator << "/" << c.denominator);
    ExifRational r{c.flag, c.numerator, c.denominator};
    EXPECT_DOUBLE_EQ(r.ToDouble(), c.quotient);
  }
}

TEST(ExifRationalValue, TwelveLittleEndianBytesInAByteString) {
  ExifRational r{1, 0xFFFFFFFE, 0x01020304};
  FqxValue v;
  r.StoreIn(v);
  ASSERT_EQ(v.GetType(), FqxValue::Type::kBytes);
  ASSERT_EQ(v.GetSize(), ExifRational::kSize);
  // Flag, numerator and denominator follow one another, each least significant byte first.
  const uint8_t golden[] = {
      0x01, 0x00, 0x00, 0x00,  // signed flag
      0xFE, 0xFF, 0xFF, 0xFF,  // numerator
      0x04, 0x03, 0x02, 0x01,  // denominator
  };
  EXPECT_EQ(std::memcmp(v.GetBytes(), golden, sizeof golden), 0);

  ExifRational back;
  ASSERT_TRUE(ExifRational::ReadFrom(v, &back));
  EXPECT_EQ(back.flag, 1);
  EXPECT_EQ(back.numerator, 0xFFFFFFFEu);
  EXPECT_EQ(back.denominator, 0x01020304u);

  // ReadFrom must refuse a byte string one byte short of kSize, a double, and a value never set.
  FqxValue shorter, number, empty;
  shorter.SetBytes(golden, 11);
  number.SetDouble(0.5);
  for (const FqxValue* other : {&shorter, &number, &empty})
    EXPECT_FALSE(ExifRational::ReadFrom(*other, &back));
}

}  // namespace
