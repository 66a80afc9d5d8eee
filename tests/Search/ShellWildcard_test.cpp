/*
 * Tests the shell-style mask matcher: only * and ? act as wildcards, letters compare without
 * regard to case, and a compiled ShellWildcard can be reused and compiled again. Random masks and
 * texts check that its quick look at the mask never disagrees with fqx::FqxWildcard in shell-mask
 * syntax. One test requires a mask too costly for its text to report no match.
 */
#include "Search/ShellWildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using hdx::MatchShellWildcard;
using hdx::ShellWildcard;

// Dots, percent signs, brackets, carets, plus signs and backslashes match only themselves. Case is
// ignored beyond ASCII too, as ÉTÉ against été shows. An empty text matches * but not ?.
TEST(ShellWildcard, OnlyStarAndQuestionMarkAreSpecial) {
  const struct {
    const wchar_t* text;
    const wchar_t* mask;
    bool match;
  } cases[] = {
      {L"a.jpg", L"*.jpg", true},
      {L"a.jpg.bak", L"*.jpg", false},
      {L"ba", L"a*", false},
      {L"IMG_0001.JPG", L"img_????.jpg", true},
      {L"IMG_01.JPG", L"img_????.jpg", false},
      {L"photos (1).png", L"photos (?).png", true},
      {L"a.b", L"a.b", true},
      {L"axb", L"a.b", false},
      {L"100%", L"100%", true},
      {L"[draft] memo", L"[draft]*", true},
      {L"d memo", L"[draft]*", false},
      {L"x^2+y", L"x^2+y", true},
      {L"C:\\dir", L"C:\\dir", true},
      {L"音楽 ｱﾙﾊﾞﾑ", L"音楽*", true},
      {L"ÉTÉ.mp3", L"été.MP3", true},
      {L"", L"*", true},
      {L"", L"?", false},
      {L"abc", L"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.match, MatchShellWildcard(c.text, c.mask)) << c.mask << " on " << c.text;
  }
}

TEST(ShellWildcard, ACompiledMaskServesManyTexts) {
  ShellWildcard mask;
  EXPECT_FALSE(mask.IsCompiled());
  EXPECT_FALSE(mask.Match(L"x"));
  ASSERT_TRUE(mask.Compile(L"*.txt"));
  EXPECT_TRUE(mask.Match(L"notes.TXT"));
  EXPECT_FALSE(mask.Match(L"notes.txt~"));
  // Compiling again replaces the earlier mask. An empty view gives a mask that matches only the
  // empty text.
  ASSERT_TRUE(mask.Compile(std::wstring_view()));
  EXPECT_TRUE(mask.Match(L""));
  EXPECT_FALSE(mask.Match(L"notes.txt"));
}

// The quick look at the mask's ends never decides otherwise than the
// matcher itself, letters of every script and their cases included.
TEST(ShellWildcard, TheQuickLookAgreesWithTheMatcher) {
  // The NUL is appended on its own because building a wstring from a pointer stops at the first
  // NUL.
  const std::wstring alphabet = std::wstring(L"aAäÄkK\u212AıIiİſsSｋＫ.?*") + L'\0';
  std::mt19937 gen(11);
  auto make = [&](size_t length) {
    std::wstring text;
    for (size_t i = 0; i < length; ++i) text += alphabet[gen() % alphabet.size()];
    return text;
  };
  for (int n = 0; n < 3000; ++n) {
    const std::wstring mask = make(gen() % 6);
    ShellWildcard quick;
    fqx::FqxWildcard plain;
    ASSERT_TRUE(quick.Compile(mask));
    ASSERT_TRUE(plain.Compile(mask.data(), mask.data() + mask.size(), fqx::WildcardSyntax::kShellMask));
    for (int t = 0; t < 20; ++t) {
      const std::wstring text = make(gen() % 7);
      ASSERT_EQ(plain.Match(text), quick.Match(text)) << "mask #" << n << " text #" << t;
    }
  }
}

TEST(ShellWildcard, ATextTooCostlyForTheMaskIsNoMatch) {
  ShellWildcard mask;
  ASSERT_TRUE(mask.Compile(L"*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_FALSE(mask.Match(std::wstring(255, L'a')));
  EXPECT_TRUE(mask.Match(L"aaaaaaaaaab"));
}

}  // namespace
