// The importers' shared text functions, on the examples their rules give.
#include "SaveLoad/ImportText.h"

#include <gtest/gtest.h>

#include <vector>

#include "SaveLoad/ImportPathSplitter.h"

namespace {

using namespace hdx;

// Calls the splitter until it sets pos negative; the value returned by that last call is
// discarded. The two splitters take their arguments in different orders.
std::vector<std::wstring> AllFields(const std::wstring& line, bool quoted, wchar_t sep = L',') {
  std::vector<std::wstring> out;
  std::ptrdiff_t pos = 0;
  for (;;) {
    std::wstring v = quoted ? SplitQuotedField(line, sep, &pos) : SplitField(&pos, line, sep);
    if (pos < 0) break;
    out.push_back(v);
  }
  return out;
}

using Fields = std::vector<std::wstring>;

// A trailing separator gives no empty field, an empty line gives none, and quotes are plain
// characters.
TEST(ImportText, SplitFieldIgnoresQuotesAndTrailingKey) {
  const struct {
    const wchar_t* line;
    Fields fields;
  } kCases[] = {
      {L"a,b", {L"a", L"b"}},
      {L"a,b,", {L"a", L"b"}},
      {L"a,,b", {L"a", L"", L"b"}},
      {L"", {}},
      {L"\"x,y\",z", {L"\"x", L"y\"", L"z"}},
      {L",", {L""}},
  };
  for (const auto& c : kCases) EXPECT_EQ(AllFields(c.line, false), c.fields) << c.line;
}

// Unlike SplitField, a trailing separator and an empty line each give one empty field; quotes stay
// in the field, a doubled quote does not close it, and an unclosed quote runs to the end of the
// line.
TEST(ImportText, SplitQuotedFieldKeepsQuotedSeparators) {
  const struct {
    const wchar_t* line;
    Fields fields;
  } kCases[] = {
      {L"a,b", {L"a", L"b"}},
      {L"a,b,", {L"a", L"b", L""}},
      {L"", {L""}},
      {L"\"x,y\",z", {L"\"x,y\"", L"z"}},
      {L"\"a\"\"b,c\",d", {L"\"a\"\"b,c\"", L"d"}},
      {L"\"open,b,c", {L"\"open,b,c"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(AllFields(c.line, true), c.fields) << c.line;
  EXPECT_EQ(AllFields(L"a\tb\t", true, L'\t'), (Fields{L"a", L"b", L""}));
}

// A start past the end gives an empty field and -1.
TEST(ImportText, SplitPastTheEndGivesMinusOne) {
  std::ptrdiff_t pos = 7;
  EXPECT_EQ(SplitQuotedField(L"ab", L',', &pos), L"");
  EXPECT_EQ(pos, -1);
  pos = 5;
  EXPECT_EQ(SplitField(&pos, L"ab", L','), L"");
  EXPECT_EQ(pos, -1);
}

// Only lowercase letters count; other characters are skipped, as "-r-" shows.
TEST(ImportText, AttributeLetters) {
  EXPECT_EQ(ParseAttributeLetters(L"ahrs"), 0x27u);
  EXPECT_EQ(ParseAttributeLetters(L"A-HRS"), 0u);
  EXPECT_EQ(ParseAttributeLetters(L"-r-"), 0x1u);
  EXPECT_EQ(ParseAttributeLetters(L""), 0u);
}

// &amp; is decoded last, so "&amp;lt;" becomes "&lt;" and not "<"; &quot; is left alone.
TEST(ImportText, HtmlEntitiesInOrder) {
  EXPECT_EQ(UnescapeHtmlEntities(L"&lt;DIR&gt;"), L"<DIR>");
  EXPECT_EQ(UnescapeHtmlEntities(L"&amp;lt;"), L"&lt;");
  EXPECT_EQ(UnescapeHtmlEntities(L"a &amp; b"), L"a & b");
  EXPECT_EQ(UnescapeHtmlEntities(L"&quot;"), L"&quot;");
}

// Only a letter and colon at the very start are removed, along with one slash after them; a digit
// is no drive letter.
TEST(ImportText, DrivePrefix) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } kCases[] = {
      {L"D:", L""},  {L"D:/x", L"x"}, {L"D:x", L"x"}, {L"1:x", L"1:x"},
      {L"d:/", L""}, {L"x", L"x"},    {L"", L""},     {L"/D:/x", L"/D:/x"},
  };
  for (const auto& c : kCases) {
    std::wstring path = c.in;
    StripDrivePrefix(path);
    EXPECT_EQ(path, c.out) << c.in;
  }
}

// Quotes go only when both ends have one and the text is at least two long; ParseDecimal64 skips
// spaces, takes a sign, stops at the first non-digit and saturates at the int64 limits.
TEST(ImportText, EnclosingQuotesAndNumbers) {
  EXPECT_EQ(RemoveEnclosingQuotes(L"\"x\""), L"x");
  EXPECT_EQ(RemoveEnclosingQuotes(L"\""), L"\"");
  EXPECT_EQ(RemoveEnclosingQuotes(L"\"\""), L"");
  EXPECT_EQ(RemoveEnclosingQuotes(L"\"x"), L"\"x");
  EXPECT_EQ(ParseDecimal64(L"  -12ab"), -12);
  EXPECT_EQ(ParseDecimal64(L"+7"), 7);
  EXPECT_EQ(ParseDecimal64(L"x1"), 0);
  EXPECT_EQ(ParseDecimal64(L"5000000000"), 5000000000LL);
  EXPECT_EQ(ParseDecimal64(L"99999999999999999999"), INT64_MAX);
  EXPECT_EQ(ParseDecimal64(L"-99999999999999999999"), INT64_MIN);
}

// A leading slash is skipped, a doubled or trailing slash gives an empty token, and Consumed is
// the path up to and including the token, without the leading slash.
TEST(ImportPathSplitter, TokensAndConsumedTexts) {
  const struct {
    const wchar_t* path;
    std::vector<std::pair<std::wstring, std::wstring>> steps;  // token, consumed
  } kCases[] = {
      {L"x/y/z", {{L"x", L"x"}, {L"y", L"x/y"}, {L"z", L"x/y/z"}}},
      {L"/x/y", {{L"x", L"x"}, {L"y", L"x/y"}}},
      {L"x//y", {{L"x", L"x"}, {L"", L"x/"}, {L"y", L"x//y"}}},
      {L"x/", {{L"x", L"x"}, {L"", L"x/"}}},
      {L"", {}},
      {L"/", {}},
  };
  for (const auto& c : kCases) {
    ImportPathSplitter splitter(c.path);
    std::vector<std::pair<std::wstring, std::wstring>> got;
    while (splitter.Next()) got.emplace_back(splitter.Token(), splitter.Consumed());
    EXPECT_EQ(got, c.steps) << c.path;
  }
}

}  // namespace
