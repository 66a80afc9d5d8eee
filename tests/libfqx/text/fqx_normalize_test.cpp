#include "libfqx/text/fqx_normalize.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>

namespace fqx {
namespace {

std::string Hex(const std::wstring& text) {
  std::string out;
  char buf[16];
  for (wchar_t c : text) {
    std::snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

struct StringCase {
  unsigned flags;
  std::wstring in;
  std::wstring out;
};

void ExpectStrings(const StringCase* begin, const StringCase* end) {
  for (const StringCase* c = begin; c != end; ++c) {
    EXPECT_EQ(Hex(NormalizeString(c->in, c->flags)), Hex(c->out))
        << "flags 0x" << std::hex << c->flags << " on " << Hex(c->in);
  }
}

TEST(Normalize, TheTwoSearchSets) {
  EXPECT_EQ(kNormalizeIgnoreCase, 0x071u);
  EXPECT_EQ(kNormalizeIgnoreWidth, 0x217u);
  const StringCase cases[] = {
      {0x217, L"Ab1!", L"\uFF21\uFF42\uFF11\uFF01"},
      {0x217, L" \"'`\\~", L"\u3000\u201D\u2019\u2018\uFFE5\uFFE3"},
      {0x217, L"Zz9@[{", L"\uFF3A\uFF5A\uFF19\uFF20\uFF3B\uFF5B"},
      {0x217, L"\uFF21\uFF42\uFF11", L"\uFF21\uFF42\uFF11"},  // already full width
      {0x217, L"ｶﾞカガ", L"ｶﾞカガ"},                            // katakana left alone
      {0x217, L"é日本", L"é日本"},
      {0x071, L"\uFF21B", L"\uFF41b"},
      {0x071, L"ABCxyz\uFF3A\uFF5A", L"abcxyz\uFF5A\uFF5A"},
      {0x071, L"1!\uFF11\uFF01", L"1!\uFF11\uFF01"},  // only letters
      {0x071, L"ÀÉΣ", L"ÀÉΣ"},                        // only A to Z
      {0x071, L"ｶﾞ", L"ｶﾞ"},
  };
  ExpectStrings(std::begin(cases), std::end(cases));
}

TEST(Normalize, CharacterRules) {
  const struct {
    unsigned flags;
    wchar_t in;
    wchar_t out;
  } cases[] = {
      // Full-width letters (0x020).
      {0x121, 0xFF21, L'A'},
      {0x121, 0xFF41, L'a'},
      {0x161, 0xFF21, L'a'},
      {0x161, 0xFF41, L'a'},
      {0x1A1, 0xFF41, L'A'},
      {0x1A1, 0xFF21, L'A'},
      {0x061, 0xFF21, 0xFF41},
      {0x0A1, 0xFF41, 0xFF21},
      {0x061, L'A', L'A'},  // ASCII needs 0x010
      {0x021, 0xFF21, 0xFF21},
      // ASCII letters (0x010).
      {0x211, L'A', 0xFF21},
      {0x211, L'a', 0xFF41},
      {0x251, L'A', 0xFF41},
      {0x291, L'a', 0xFF21},
      {0x051, L'A', L'a'},
      {0x091, L'a', L'A'},
      {0x051, 0xFF21, 0xFF21},  // full width needs 0x020
      {0x070, L'A', L'A'},      // letters not asked for
      // Symbols.
      {0x214, L'!', 0xFF01},
      {0x214, L'/', 0xFF0F},
      {0x214, L'@', 0xFF20},
      {0x214, L'|', 0xFF5C},
      {0x214, L' ', 0x3000},
      {0x214, L'"', 0x201D},
      {0x214, L'\'', 0x2019},
      {0x214, L'`', 0x2018},
      {0x214, L'\\', 0xFFE5},
      {0x214, L'~', 0xFFE3},
      {0x014, L'!', L'!'},
      {0x211, L'!', L'!'},  // symbols not asked for
      {0x124, 0xFF01, L'!'},
      {0x124, 0x3000, L' '},
      {0x124, 0x201D, L'"'},
      {0x124, 0xFFE5, L'\\'},
      {0x124, 0xFFE3, L'~'},
      {0x124, 0xFF02, 0xFF02},  // replaced by U+201D in the table
      {0x124, 0xFF3C, 0xFF3C},  // replaced by U+FFE5
      {0x124, 0xFF5E, 0xFF5E},  // replaced by U+FFE3
      {0x024, 0xFF01, 0xFF01},
      // Digits.
      {0x212, L'0', 0xFF10},
      {0x212, L'9', 0xFF19},
      {0x122, 0xFF15, L'5'},
      {0x012, L'5', L'5'},
      {0x212, L'A', L'A'},
      // Katakana are NormalizeString's.
      {0x618, 0xFF76, 0xFF76},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(NormalizeChar(c.in, c.flags)), static_cast<unsigned>(c.out))
        << "flags 0x" << std::hex << c.flags << " on U+" << static_cast<unsigned>(c.in);
  }
}

TEST(Normalize, EveryAsciiLetterDigitAndSymbolHasOneFullWidthPair) {
  int symbols = 0;
  for (wchar_t c = 0x20; c <= 0x7E; ++c) {
    const unsigned kinds = std::iswalpha(c) ? 0x001 : std::iswdigit(c) ? 0x002 : 0x004;
    if (kinds == 0x004) ++symbols;
    const wchar_t full = NormalizeChar(c, kinds | 0x210);
    EXPECT_NE(full, c) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_GT(static_cast<unsigned>(full), 0x7Fu);
    EXPECT_EQ(NormalizeChar(full, kinds | 0x120), c) << "U+" << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(symbols, 33);
}

TEST(Normalize, KatakanaJoinAndSplit) {
  const StringCase cases[] = {
      // Half to full width, joining marks (0x008 0x010 0x200 0x400).
      {0x618, L"ｶﾞ", L"\u30AC"},
      {0x618, L"ﾊﾟ", L"\u30D1"},
      {0x618, L"ﾊﾞ", L"バ"},
      {0x618, L"ｳﾞ", L"ヴ"},
      {0x618, L"ﾄﾞﾗｲﾌﾞ", L"ドライブ"},
      {0x618, L"ｶ", L"カ"},
      {0x618, L"ｱﾞ", L"ア\u309B"},    // no voiced a: the mark goes alone
      {0x618, L"ﾞｶ", L"\u309Bカ"},
      {0x618, L"ｯｰ", L"ｯｰ"},          // small tsu and the long mark are in no table
      // Without joining (0x400 clear).
      {0x218, L"ｶﾞ", L"\u30AB\u309B"},
      {0x218, L"ﾊﾟ", L"\u30CF\u309C"},
      // Without 0x200 or 0x008 nothing changes.
      {0x418, L"ｶﾞﾊﾟｱ", L"ｶﾞﾊﾟｱ"},
      {0x610, L"ｶﾞｱ", L"ｶﾞｱ"},
      // Full to half width, splitting (0x008 0x020 0x100 0x800).
      {0x928, L"\u30AC", L"\uFF76\uFF9E"},
      {0x928, L"パ", L"ﾊﾟ"},
      {0x928, L"ヴ", L"ｳﾞ"},
      {0x928, L"アイ゛゜", L"ｱｲﾞﾟ"},
      {0x928, L"ッー", L"ッー"},
      {0x128, L"\u30ACパア", L"\u30ACパｱ"},  // no 0x800: voiced ones stay
      {0x828, L"ガパ", L"カ\u309Bハ\u309C"},  // split without 0x100 keeps full width
      {0x808, L"ガ", L"ガ"},
      // Mixed with the width set.
      {0x61F, L"Aｶﾞ1", L"\uFF21ガ\uFF11"},
  };
  ExpectStrings(std::begin(cases), std::end(cases));
}

TEST(Normalize, EveryHalfWidthKatakanaButTwoRoundTrips) {
  int paired = 0;
  for (wchar_t c = 0xFF66; c <= 0xFF9F; ++c) {
    const std::wstring half(1, c);
    const std::wstring full = NormalizeString(half, 0x218);
    if (c == 0xFF6F || c == 0xFF70) {  // small tsu, prolonged sound mark
      EXPECT_EQ(full, half);
      continue;
    }
    ++paired;
    ASSERT_EQ(full.size(), 1u);
    EXPECT_TRUE(full[0] >= 0x3099 && full[0] <= 0x30FF) << Hex(half) << "-> " << Hex(full);
    EXPECT_EQ(Hex(NormalizeString(full, 0x128)), Hex(half));
  }
  EXPECT_EQ(paired, 56);
}

}  // namespace
}  // namespace fqx
