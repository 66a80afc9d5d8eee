/*
 * Checks how ParseQueryValue classifies a single query token and what the conversions of the
 * resulting QueryValue return. A table drives the main test: each row gives a token, the type it
 * must get, and its text, 32-bit, 64-bit and real readings, while Text() must give the token back
 * as written. Separate tests cover numbers past 64 bits, which are refused and leave the output
 * value as it was, reals too large or too small for a double, and the empty token, which parses to
 * no type at all.
 */
#include "Search/QueryValue.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using T = QueryValueType;

// One expected outcome per token. The three numeric fields hold what the value reads as at each
// width, so a value that wraps at a narrower width is written here as the wrapped number.
struct ValueCase {
  const wchar_t* token;
  QueryValueType type;
  const wchar_t* text;  // ToText
  int32_t int32;        // ToInt32
  int64_t int64;        // ToInt64
  double real;          // ToReal
};

// Worked wrap: 3000000000 is above INT32_MAX, so it becomes Int64 and ToInt32 keeps its low 32
// bits, 3000000000 - 4294967296 = -1294967296. Hex with leading zeros, as in 0x00000000FFFFFFFF,
// is typed by value and stays UInt32. A second point ends a real, so 1.2.3 reads as 1.2, while an
// exponent or an inner minus leaves the token a string.
const ValueCase kValueCases[] = {
    {L"\"abc\"", T::String, L"abc", 0, 0, 0},
    {L"\"a b\"", T::String, L"a b", 0, 0, 0},
    {L"\"abc", T::String, L"\"abc", 0, 0, 0},  // unclosed: kept whole
    {L"\"", T::String, L"\"", 0, 0, 0},
    {L"\"\"", T::String, L"", 0, 0, 0},
    {L"\"123\"", T::String, L"123", 0, 0, 0},  // quoted digits stay a string
    {L"$.Name", T::String, L"$.Name", 0, 0, 0},
    {L"2010/05/01", T::String, L"2010/05/01", 0, 0, 0},
    {L"0x", T::String, L"0x", 0, 0, 0},
    {L"0xg1", T::String, L"0xg1", 0, 0, 0},
    {L"-", T::Int32, L"0", 0, 0, 0},
    {L"0", T::Int32, L"0", 0, 0, 0},
    {L"007", T::Int32, L"7", 7, 7, 7},
    {L"-5", T::Int32, L"-5", -5, -5, -5},
    {L"2147483647", T::Int32, L"2147483647", 2147483647, 2147483647, 2147483647.0},
    {L"-2147483648", T::Int32, L"-2147483648", INT32_MIN, INT32_MIN, -2147483648.0},
    // Beyond 32 bits: 64-bit values of their exact value.
    {L"2147483648", T::Int64, L"2147483648", INT32_MIN, 2147483648LL, 2147483648.0},
    {L"3000000000", T::Int64, L"3000000000", -1294967296, 3000000000LL, 3000000000.0},
    {L"-2147483649", T::Int64, L"-2147483649", 2147483647, -2147483649LL, -2147483649.0},
    {L"9223372036854775807", T::Int64, L"9223372036854775807", -1, INT64_MAX, 9223372036854775807.0},
    {L"-9223372036854775808", T::Int64, L"-9223372036854775808", 0, INT64_MIN, -9223372036854775808.0},
    {L"9223372036854775808", T::UInt64, L"9223372036854775808", 0, INT64_MIN, 9223372036854775808.0},
    {L"18446744073709551615", T::UInt64, L"18446744073709551615", -1, -1, 18446744073709551615.0},
    {L"0x10", T::UInt32, L"16", 16, 16, 16},
    {L"0XfF", T::UInt32, L"255", 255, 255, 255},
    {L"0xFFFFFFFF", T::UInt32, L"4294967295", -1, 4294967295LL, 4294967295.0},
    {L"0x00000000FFFFFFFF", T::UInt32, L"4294967295", -1, 4294967295LL, 4294967295.0},
    {L"0x100000000", T::UInt64, L"4294967296", 0, 4294967296LL, 4294967296.0},
    {L"0xFFFFFFFFFFFFFFFF", T::UInt64, L"18446744073709551615", -1, -1, 18446744073709551615.0},
    {L"1.5", T::Real, L"1.500000", 1, 1, 1.5},
    {L"-1.5", T::Real, L"-1.500000", -1, -1, -1.5},
    {L"1.2.3", T::Real, L"1.200000", 1, 1, 1.2},
    {L".5", T::Real, L"0.500000", 0, 0, 0.5},
    {L".", T::Real, L"0.000000", 0, 0, 0},
    {L"-.", T::Real, L"0.000000", 0, 0, 0},
    {L"1e5", T::String, L"1e5", 0, 0, 0},
    {L"1-2", T::String, L"1-2", 0, 0, 0},
    // A real beyond 32 bits truncates to the lowest value, as the processor.
    {L"3000000000.5", T::Real, L"3000000000.500000", INT32_MIN, 3000000000LL, 3000000000.5},
};

// A failed parse stops the whole test, because the remaining checks on that value would mean
// nothing.
TEST(QueryValue, ValueTable) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.token)));
    QueryValue v;
    ASSERT_TRUE(ParseQueryValue(c.token, &v));
    EXPECT_EQ(c.type, v.Type());
    EXPECT_EQ(c.token, v.Text());
    EXPECT_EQ(c.text, v.ToText());
    EXPECT_EQ(c.int32, v.ToInt32());
    EXPECT_EQ(c.int64, v.ToInt64());
    EXPECT_DOUBLE_EQ(c.real, v.ToReal());
  }
}

// Each refused token must leave the output exactly as it was before the call, which the preset
// "kept" value shows.
TEST(QueryValue, NumbersBeyondSixtyFourBitsAreRefused) {
  const wchar_t* const kTooLarge[] = {
      L"18446744073709551616", L"-9223372036854775809", L"99999999999999999999999",
      L"0x10000000000000000", L"0x0FFFFFFFFFFFFFFFFF",
  };
  for (const wchar_t* token : kTooLarge) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(token)));
    QueryValue v = QueryValue::MakeString(L"kept", L"kept");
    EXPECT_FALSE(ParseQueryValue(token, &v));
    EXPECT_EQ(L"kept", v.Text());
  }
  // Leading zeros do not count.
  QueryValue v;
  // The 28 digits parse because only significant digits count toward the 64-bit limit, and the
  // value is 1.
  EXPECT_TRUE(ParseQueryValue(L"0000000000000000000000000001", &v));
  EXPECT_EQ(1, v.ToInt32());
}

TEST(QueryValue, HugeRealsBecomeInfinite) {
  QueryValue v;
  // A 1 followed by 400 zeros overflows a double to infinity, and both integer readings then give
  // their lowest value, as the 3000000000.5 row does for 32 bits.
  ASSERT_TRUE(ParseQueryValue(L"1" + std::wstring(400, L'0') + L".5", &v));
  EXPECT_EQ(T::Real, v.Type());
  EXPECT_EQ(std::numeric_limits<double>::infinity(), v.ToReal());
  EXPECT_EQ(INT32_MIN, v.ToInt32());
  EXPECT_EQ(INT64_MIN, v.ToInt64());
  // The same length past the point underflows to zero rather than failing.
  ASSERT_TRUE(ParseQueryValue(L"0." + std::wstring(400, L'0') + L"1", &v));
  EXPECT_EQ(0.0, v.ToReal());
}

TEST(QueryValue, EmptyTokenHasNoType) {
  // The value starts as a string so the test shows that an empty token replaces it with None and
  // zero readings.
  QueryValue v = QueryValue::MakeString(L"x", L"x");
  ASSERT_TRUE(ParseQueryValue(L"", &v));
  EXPECT_EQ(T::None, v.Type());
  EXPECT_EQ(L"", v.ToText());
  EXPECT_EQ(0, v.ToInt32());
  EXPECT_EQ(0, v.ToInt64());
  EXPECT_EQ(0.0, v.ToReal());
}

}  // namespace
