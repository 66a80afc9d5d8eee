/*
 * Table-driven tests fix the behaviour of the text helpers: wrapping and unwrapping with a
 * double-quote pair, single-pass substring replacement, doubling and halving backslashes, digit
 * grouping, and comparison that folds only ASCII letters. Most helpers are called through both a
 * C-string and a std::wstring argument, so both overloads must agree on every case. The expected
 * outputs hold the edge rules: a lone quote is not already wrapped, a null pointer quotes as an
 * empty pair, and replaced text is never scanned again.
 */
#include "libfqx/text/fqx_string_helpers.h"

#include <gtest/gtest.h>

namespace fqx {
namespace {

// A text counts as wrapped only when it has at least two characters and starts and ends with a
// quote, so "\"" (length 1) becomes three quotes while "\"\"" stays as it is.
TEST(StringHelpers, QuoteWrapsUnlessAlreadyWrapped) {
  const struct {
    const wchar_t* text;
    const wchar_t* quoted;
  } cases[] = {
      {L"", L"\"\""},
      {L"\"", L"\"\"\""},            // one quote is not a wrapped text
      {L"\"\"", L"\"\""},
      {L"\"a b\"", L"\"a b\""},
      {L"a b", L"\"a b\""},
      {L"\"a", L"\"\"a\""},
      {L"a\"b", L"\"a\"b\""},        // inner quotes are not escaped
      {L"C:\\日本\\", L"\"C:\\日本\\\""},
  };
  // SCOPED_TRACE labels any failure with the case text, since the expectations print only the
  // results.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(QuoteW(c.text), c.quoted);
    // The std::wstring overload must give the same result as the pointer overload.
    EXPECT_EQ(QuoteW(std::wstring(c.text)), c.quoted);
  }
  EXPECT_EQ(QuoteA("\""), "\"\"\"");
  EXPECT_EQ(QuoteA("\"x\""), "\"x\"");
  EXPECT_EQ(QuoteA("x y"), "\"x y\"");
  // A null pointer is handled like an empty text and gives an empty quoted pair.
  EXPECT_EQ(QuoteA(nullptr), "\"\"");
  // The cast makes sure the const wchar_t* overload is the one tested with null.
  EXPECT_EQ(QuoteW(static_cast<const wchar_t*>(nullptr)), L"\"\"");
}

// Only one outer pair is removed, so "\"\"abc\"\"" gives "\"abc\"", and a text with a quote at
// just one end comes back unchanged.
TEST(StringHelpers, UnquoteDropsOnlyAWrappingPair) {
  const struct {
    const wchar_t* text;
    const wchar_t* unquoted;
  } cases[] = {
      {L"", L""},
      {L"\"", L"\""},
      {L"\"\"", L""},
      {L"\"abc\"", L"abc"},
      {L"\"\"abc\"\"", L"\"abc\""},
      {L"\"abc", L"\"abc"},
      {L"abc\"", L"abc\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnquoteW(c.text), c.unquoted) << testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(UnquoteW(std::wstring(c.text)), c.unquoted);
  }
}

// The scan resumes after each replaced match, so "aaa" with "aa" replaced by "b" gives "ba", not
// "bb"; an empty from-text leaves the input as it is.
TEST(StringHelpers, ReplaceAllScansOnceLeftToRight) {
  const struct {
    const wchar_t* text;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* result;
  } cases[] = {
      {L"aaa", L"aa", L"b", L"ba"},
      {L"aaaa", L"aa", L"b", L"bb"},
      {L"abc", L"", L"x", L"abc"},
      {L"", L"a", L"x", L""},
      {L"abcabc", L"bc", L"", L"aa"},
      {L"a-b", L"-", L"--", L"a--b"},       // the result is not scanned again
      {L"ab", L"abc", L"x", L"ab"},         // a from-text longer than what is left
      {L"日本日本", L"本", L"の", L"日の日の"},
  };
  for (const auto& c : cases) {
    // The output starts non-empty, so a case passes only if ReplaceAll overwrites the destination
    // instead of appending to it.
    std::wstring out = L"stale";
    // Argument order is source, from-text, destination, to-text.
    ReplaceAll(c.text, c.from, out, c.to);
    EXPECT_EQ(out, c.result) << testing::PrintToString(std::wstring(c.text));
  }
}

// The same string serves as source and destination, and the full replacement is still required.
TEST(StringHelpers, ReplaceAllMayWriteOverItsInput) {
  std::wstring text = L"a.b.c";
  ReplaceAll(text, L".", text, L"::");
  EXPECT_EQ(text, L"a::b::c");
}

// Escaping doubles every backslash and unescaping halves every pair, so each case is checked in
// both directions.
TEST(StringHelpers, BackslashEscapingRoundTrips) {
  const struct {
    const wchar_t* plain;
    const wchar_t* escaped;
  } cases[] = {
      {L"", L""},
      {L"abc", L"abc"},
      {L"\\", L"\\\\"},
      {L"C:\\dir\\\\x", L"C:\\\\dir\\\\\\\\x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeBackslashes(c.plain), c.escaped);
    EXPECT_EQ(UnescapeBackslashes(c.escaped), c.plain);
  }
  // A lone backslash has no pair to merge with.
  EXPECT_EQ(UnescapeBackslashes(L"a\\b\\\\\\c"), L"a\\b\\\\c");
}

// A comma goes before every third digit counted from the right, so the leading group holds one to
// three digits; the 20-digit case checks a long input.
TEST(StringHelpers, ThousandsSeparatorsGroupFromTheRight) {
  const struct {
    const wchar_t* digits;
    const wchar_t* grouped;
  } cases[] = {
      {L"", L""},
      {L"1", L"1"},
      {L"12", L"12"},
      {L"123", L"123"},
      {L"1234", L"1,234"},
      {L"12345", L"12,345"},
      {L"123456", L"123,456"},
      {L"1234567", L"1,234,567"},
      {L"18446744073709551615", L"18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddThousandsSeparators(c.digits), c.grouped) << c.digits;
}

// '@' and '`' differ only in the bit that separates upper-case from lower-case ASCII letters, yet
// they must compare unequal, and Ä against ä stays unequal.
TEST(StringHelpers, AsciiCaseFoldingLeavesEveryOtherCharacterExact) {
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    bool equal;
  } cases[] = {
      {L"TAR", L"tar", true},   {L"Gz", L"gZ", true},     {L"", L"", true},
      {L"tar", L"tars", false}, {L"\u00C4", L"\u00E4", false},  // only A to Z fold
      {L"@[`{", L"@[`{", true}, {L"@", L"`", false},       // the neighbours of A-Z and a-z
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.equal, EqualsIgnoringAsciiCase(c.a, c.b)) << c.a << L" " << c.b;
    // The same table drives the suffix check by putting "x." before one side and "." before the
    // other, so each equal pair must also match as a suffix.
    EXPECT_EQ(c.equal, EndsWithIgnoringAsciiCase(std::wstring(L"x.") + c.a, std::wstring(L".") + c.b))
        << c.a << L" " << c.b;
  }
  // A suffix longer than the text never matches.
  EXPECT_FALSE(EndsWithIgnoringAsciiCase(L"ar", L"tar"));
  EXPECT_TRUE(EndsWithIgnoringAsciiCase(L"A.TAR.GZ", L".tar.gz"));
}

}  // namespace
}  // namespace fqx
