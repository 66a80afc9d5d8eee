/*
 * Tests the text conversion helpers: quote stripping, digit grouping, conversion between wide text
 * and the CP932 code page, and UTF-8 conversion. The null and empty cases show that each converter
 * answers with empty text instead of failing.
 */
#include "util/TextAdapters.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// UnquoteText strips one pair only when the text both starts and ends with a quote and is longer
// than one character, so a lone quote stays; UnquoteUnescapeText also turns each doubled backslash
// into one.
TEST(TextAdapters, Unquote) {
  EXPECT_EQ(L"a b", UnquoteText(L"\"a b\""));
  EXPECT_EQ(L"\"a", UnquoteText(L"\"a"));
  EXPECT_EQ(L"\"", UnquoteText(L"\""));
  EXPECT_EQ(L"\"x\"", UnquoteText(L"\"\"x\"\""));  // one pair only
  EXPECT_EQ(L"C:\\dir\\", UnquoteUnescapeText(L"\"C:\\\\dir\\\\\""));
  EXPECT_EQ(L"a\\b", UnquoteUnescapeText(L"a\\\\b"));
}

// Commas go every three digits counted from the right, so 1234567 becomes 1,234,567 and three
// digits or fewer stay as they are.
TEST(TextAdapters, FormatThousands) {
  EXPECT_EQ(L"12", FormatThousands(L"12"));
  EXPECT_EQ(L"123", FormatThousands(L"123"));
  EXPECT_EQ(L"1,234", FormatThousands(L"1234"));
  EXPECT_EQ(L"1,234,567", FormatThousands(L"1234567"));
}

TEST(TextAdapters, CodePages) {
  const std::string sjis = "\x83\x65\x83\x58\x83\x67";  // テスト in CP932
  EXPECT_EQ(L"テスト", AnsiToWide(sjis));
  EXPECT_EQ(L"テスト", AnsiToWide(sjis.c_str()));
  EXPECT_EQ(sjis, WideToAnsi(L"テスト"));
  EXPECT_EQ(sjis, WideToAnsi(std::wstring(L"テスト")));
  EXPECT_EQ("\\", WideToAnsi(L"\\"));  // CP932, not Shift_JIS: the backslash stays
  EXPECT_EQ(L"", AnsiToWide(""));
  EXPECT_EQ(L"", AnsiToWide(static_cast<const char*>(nullptr)));
  EXPECT_EQ("", WideToAnsi(static_cast<const wchar_t*>(nullptr)));
}

// A length of -1 reads up to the terminating nul, a length of 1 stops before the multi-byte
// character, and a null pointer gives empty text whatever length is passed.
TEST(TextAdapters, Utf8) {
  const std::string utf8 = "a\xE5\x86\x99\xF0\x9F\x98\x80";  // a, 写, U+1F600
  EXPECT_EQ(L"a写\U0001F600", Utf8ToText(utf8.data(), static_cast<int>(utf8.size())));
  EXPECT_EQ(L"a", Utf8ToText(utf8.data(), 1));
  EXPECT_EQ(L"a写\U0001F600", Utf8ToText(utf8.c_str(), -1));
  EXPECT_EQ(L"", Utf8ToText(nullptr, 5));
  EXPECT_EQ(L"", Utf8ToText("abc", 0));
  EXPECT_EQ(utf8, TextToUtf8(L"a写\U0001F600"));
  EXPECT_EQ("", TextToUtf8(L""));
}

}  // namespace
