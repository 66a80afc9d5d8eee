/*
 * Checks search folding against the library's normalisation one character at a time, then checks
 * folded texts, wildcard masks, and that the output string's storage is reused between calls.
 */
#include "Search/SearchFolding.h"

#include <gtest/gtest.h>

#include <string>

#include "libfqx/text/fqx_normalize.h"

namespace {

using namespace hdx;

// The tables must say exactly what the library's normalisation says.
TEST(SearchFolding, EveryCharacterFoldsAsTheLibraryNormalises) {
  // The loop takes each value below 4 as a set of the kFoldCase and kFoldWidth bits, and case is
  // normalised before width, the order the texts use too.
  for (unsigned folds = 0; folds < 4; ++folds) {
    for (wchar_t c = 0; c < 0x11000; ++c) {
      // Surrogate code units are skipped, since they are not characters on their own.
      if (c >= 0xD800 && c < 0xE000) continue;
      std::wstring expected(1, c);
      if (folds & kFoldCase) expected = fqx::NormalizeString(expected, fqx::kNormalizeIgnoreCase);
      if (folds & kFoldWidth) expected = fqx::NormalizeString(expected, fqx::kNormalizeIgnoreWidth);
      // The normalisation must give exactly one character, because FoldSearchChar maps one
      // character to one.
      ASSERT_EQ(1u, expected.size());
      ASSERT_EQ(expected[0], FoldSearchChar(c, folds)) << "U+" << std::hex << static_cast<unsigned>(c) << " folds " << folds;
    }
  }
}

TEST(SearchFolding, TextsFoldCaseThenWidth) {
  const struct {
    const wchar_t* text;
    unsigned folds;
    const wchar_t* folded;
  } cases[] = {
      {L"A1 b", kFoldWidth, L"Ａ１\u3000ｂ"},
      {L"ＡＢＣ abc", kFoldCase, L"ａｂｃ abc"},
      {L"ABC", kFoldCase | kFoldWidth, L"ａｂｃ"},
      {L"ﾃｽﾄ テスト", kFoldCase | kFoldWidth, L"ﾃｽﾄ\u3000テスト"},
      {L"\"~\\", kFoldWidth, L"\u201D\uFFE3\uFFE5"},
      {L"Äé", kFoldCase | kFoldWidth, L"Äé"},
      {L"abc", kFoldNone, L"abc"},
  };
  for (const auto& c : cases) {
    // The output starts with other text, so the check shows that it is replaced rather than
    // appended to.
    std::wstring out = L"previous text";
    FoldSearchText(c.text, c.folds, out);
    EXPECT_EQ(c.folded, out);
  }
}

TEST(SearchFolding, MasksKeepTheirStarsAndQuestionMarks) {
  std::wstring out;
  FoldWildcardMask(L"A?*.JPG", kFoldCase | kFoldWidth, out);
  EXPECT_EQ(L"ａ?*．ｊｐｇ", out);
}

TEST(SearchFolding, TheOutputRoomIsReused) {
  std::wstring out;
  out.reserve(64);
  const wchar_t* room = out.data();
  // Every text fits in the 64 reserved characters, the empty one included, so the buffer pointer
  // must never move.
  for (const wchar_t* text : {L"short", L"a somewhat longer text", L"", L"x"}) {
    FoldSearchText(text, kFoldWidth, out);
    EXPECT_EQ(room, out.data());
  }
}

}  // namespace
