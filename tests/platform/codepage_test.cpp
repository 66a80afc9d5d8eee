#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/utf16.h"

namespace platform {
namespace {

struct Cp932Case {
  const char* bytes;
  std::wstring text;
};

// Round trips where CP932 differs from plain Shift-JIS or from Unicode's
// own idea of the character.
TEST(Cp932, RoundTripsTheCharactersShiftJisGetsWrong) {
  const Cp932Case cases[] = {
      {"\x5C", L"\\"},              // a backslash, not a yen sign
      {"\x7E", L"~"},               // a tilde, not an overline
      {"\x81\x60", L"\uFF5E"},      // full-width tilde, not wave dash
      {"\x81\x7C", L"\uFF0D"},      // full-width minus
      {"\x87\x40", L"\u2460"},      // NEC circled one
      {"\xB1", L"\uFF71"},          // half-width katakana a
      {"\x82\xA0\x82\xA2", L"あい"},
      {"C:\\\x95\x5C", L"C:\\表"},  // 0x5C as a trail byte stays inside the character
  };
  for (const Cp932Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Cp932ToWide(c.bytes), c.text);
    EXPECT_EQ(WideToCp932(c.text), c.bytes);
  }
}

TEST(Cp932, WaveDashEncodesAsTheFullWidthTildeByte) {
  // U+301C has no code of its own; like Windows' best fit it takes 0x8160,
  // which reads back as U+FF5E.
  EXPECT_EQ(WideToCp932(L"\u301C"), "\x81\x60");
  EXPECT_EQ(Cp932ToWide(WideToCp932(L"\u301C")), L"\uFF5E");
}

TEST(Cp932, UndefinedBytesDecodeAsWindowsDoes) {
  EXPECT_EQ(Cp932ToWide("\x80"), L"\u0080");
  EXPECT_EQ(Cp932ToWide("\xA0"), L"\uF8F0");
  EXPECT_EQ(Cp932ToWide("\xFD\xFE\xFF"), L"\uF8F1\uF8F2\uF8F3");
  // A lead byte without a trail byte, and one before a byte that cannot trail.
  EXPECT_EQ(Cp932ToWide("a\x82"), L"a\u30FB");
  EXPECT_EQ(Cp932ToWide("\x82\x20x"), L"\u30FB x");
}

// Every two-byte sequence decodes as iconv's CP932 decodes it on its own
// (the substitute where iconv has none), also inside a longer text.
TEST(Cp932, EveryDoubleByteDecodesAsIconvDoes) {
  iconv_t cd = iconv_open("WCHAR_T", "CP932");
  ASSERT_NE(reinterpret_cast<iconv_t>(-1), cd);
  std::string text;
  std::wstring expected;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char* in = pair;
      size_t inLeft = 2;
      wchar_t wc = 0;
      char* out = reinterpret_cast<char*>(&wc);
      size_t outLeft = sizeof wc;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && outLeft == 0;
      const wchar_t want = ok ? wc : 0x30FB;
      ASSERT_EQ(std::wstring(1, want), platform::Cp932ToWide(std::string_view(pair, 2))) << std::hex << lead << trail;
      text += std::string(pair, 2) + "a";
      expected += std::wstring(1, want) + L"a";
    }
  }
  iconv_close(cd);
  EXPECT_EQ(expected, platform::Cp932ToWide(text));
}

TEST(Cp932, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(WideToCp932(L"caf\u00E9 \U0001F600!"), "caf? ?!");
  EXPECT_FALSE(IsCp932Representable(L"\u00E9"));
  EXPECT_TRUE(IsCp932Representable(L"漢字ｶﾅ"));
}

// These have CP932 bytes, but the bytes are another character's: a text
// holding one does not survive CP932.
TEST(Cp932, CharactersThatComeBackAsAnotherAreNotRepresentable) {
  const wchar_t kCases[] = {L'\u00A2', L'\u00A3', L'\u00A5', L'\u00AC', L'\u2014',
                            L'\u2016', L'\u203E', L'\u2212', L'\u301C'};
  for (const wchar_t c : kCases) {
    const std::wstring text = std::wstring(L"wave") + c + L"dash.txt";
    SCOPED_TRACE(platform::WideToUtf8Lossy(text));
    const std::string bytes = WideToCp932(text);
    EXPECT_EQ(bytes.find('?'), std::string::npos);
    const std::wstring back = Cp932ToWide(bytes);
    EXPECT_NE(back, text);
    EXPECT_EQ(back.find(c), std::wstring::npos);
    EXPECT_FALSE(IsCp932Representable(text));
    std::string exact;
    EXPECT_FALSE(WideToCp932Exactly(text, &exact));
    EXPECT_EQ(exact, bytes);
    // What they come back as survives.
    EXPECT_TRUE(IsCp932Representable(back));
    EXPECT_TRUE(WideToCp932Exactly(back, &exact));
  }
  EXPECT_TRUE(IsCp932Representable(L""));
  EXPECT_TRUE(IsCp932Representable(L"a?b\u0080\uF8F0"));
}

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf8ToWideLossy("a\xFF" "b"), L"a\uFFFDb");
  EXPECT_EQ(Utf8ToWideLossy("\xC0\xAF"), L"\uFFFD\uFFFD");          // overlong
  EXPECT_EQ(Utf8ToWideLossy("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");  // surrogate
  EXPECT_EQ(Utf8ToWideLossy("\xF0\x9F\x98\x80"), L"\U0001F600");
  EXPECT_EQ(WideToUtf8Lossy(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8("日本"));
  EXPECT_FALSE(IsValidUtf8("\xE6\x97"));
}

TEST(CharacterPrefix, CutsNoCharacterInTwo) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t limit;
    size_t expected;
  };
  const Case kCases[] = {
      {"fits", "abc", 3, 3},
      {"fits with room", "abc", 10, 3},
      {"ascii", "abcdef", 4, 4},
      {"nothing", "abc", 0, 0},
      // 日本語 in UTF-8: three bytes each.
      {"utf-8 at a boundary", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 6, 6},
      {"utf-8 inside the second", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 5, 3},
      {"utf-8 after a lead byte", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4, 3},
      {"utf-8 inside the first", "\xE6\x97\xA5\xE6\x9C\xAC", 2, 0},
      {"utf-8 four bytes", "a\xF0\x9F\x98\x80" "b", 4, 1},
      // あいう in CP932: two bytes each.
      {"cp932 at a boundary", "\x82\xA0\x82\xA2\x82\xA4", 4, 4},
      {"cp932 inside", "\x82\xA0\x82\xA2\x82\xA4", 3, 2},
      {"cp932 after ascii", "a\x82\xA0\x82\xA2", 2, 1},
      {"cp932 half-width katakana", "\xB1\xB2\xB3\x82\xA0", 4, 3},
      // 表 is 0x95 0x5C: its trail is a backslash, not a character of its own.
      {"cp932 trail like ascii", "\x95\x5C\x95\x5C", 3, 2},
      // Each 0x82 trails the 0x81 before it, though it could lead.
      {"cp932 trail like a lead", "\x81\x82\x81\x82\x81\x82", 5, 4},
      {"cp932 lead without a trail", "\x81\x7F\x82\xA0", 3, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, CharacterPrefixLength(c.bytes, c.limit));
  }
}

TEST(OsName, EveryByteSequenceSurvivesDecodeAndEncode) {
  const std::string names[] = {
      "plain.txt", "\xE6\x97\xA5\xE6\x9C\xAC.jpg", "latin1-\xE9t\xE9",
      "\x82\xA0\x82\xA2.txt",  // a CP932 name on a Linux disk
      "cut-\xE6\x97", "\xFF\xFE", "\xED\xB3\x80",  // the bytes of an escaped char itself
  };
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(EncodeOsName(DecodeOsName(n)), n);
  }
  EXPECT_EQ(DecodeOsName("a\xE9"), std::wstring(L"a") + static_cast<wchar_t>(0xDCE9));
}

TEST(Utf16, UnitOrderPutsSupplementaryCharactersBelowTheTopOfTheBmp) {
  const std::wstring emoji = L"\U0001F600";  // units D83D DE00
  const std::wstring fullwidth = L"\uFF21";
  EXPECT_GT(emoji.compare(fullwidth), 0);  // code-point order
  EXPECT_LT(CompareUtf16Units(emoji, fullwidth), 0);
  EXPECT_EQ(CompareUtf16Units(L"abc", L"abc"), 0);
  EXPECT_LT(CompareUtf16Units(L"ab", L"abc"), 0);
  EXPECT_GT(CompareUtf16Units(L"abc", L"ab"), 0);
  EXPECT_EQ(Utf16Length(L"a\U0001F600"), 3u);
}

TEST(Utf16, LittleEndianBytesRoundTrip) {
  const std::wstring text = L"Aあ\U0001F600";
  const std::string bytes = ToUtf16LeBytes(text);
  EXPECT_EQ(bytes, std::string("A\0\x42\x30\x3D\xD8\x00\xDE", 8));
  EXPECT_EQ(FromUtf16LeBytes(bytes.data(), bytes.size()), text);
}

}  // namespace
}  // namespace platform
