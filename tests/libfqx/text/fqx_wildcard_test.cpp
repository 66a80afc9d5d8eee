/*
 * Tests for FqxWildcard, which turns a file-name mask into an anchored, case-insensitive regular
 * expression and matches whole names against it. In the default syntax only "*", "?" and "." are
 * rewritten, and groups, alternation and brackets keep their regular-expression meaning;
 * kShellMask instead treats every character except "*" and "?" literally. Compile returns false on
 * a bad mask and keeps the expression compiled before it. A copy starts with its source's compiled
 * mask and recompiles on its own. Match turns a matcher that gives up into a plain false.
 */
#include "libfqx/text/fqx_wildcard.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>

namespace fqx {
namespace {

// GetExpression returns the generated pattern: "*" becomes ".*", "?" becomes ".", "." becomes
// "[.]", and "^" and "$" anchor both ends, so "*.txt" becomes "^.*[.]txt$".
TEST(Wildcard, MaskBecomesAnAnchoredExpression) {
  const struct {
    const wchar_t* mask;
    const wchar_t* expression;
  } cases[] = {
      {L"*.txt", L"^.*[.]txt$"},
      {L"a?c", L"^a.c$"},
      {L"", L"^$"},
      {L"*.(jpg|png)", L"^.*[.](jpg|png)$"},
      {L"写真*", L"^写真.*$"},
  };
  for (const auto& c : cases) {
    FqxWildcard w;
    EXPECT_TRUE(w.Compile(c.mask)) << c.mask;
    EXPECT_EQ(w.GetExpression(), c.expression);
  }
}

TEST(Wildcard, MatchesWholeNamesIgnoringCase) {
  const struct {
    const wchar_t* mask;
    const wchar_t* name;
    bool match;
  } cases[] = {
      {L"*.txt", L"A.TXT", true},
      {L"*.txt", L"notes.txt", true},
      {L"*.txt", L".txt", true},
      {L"*.txt", L"atxt", false},       // the dot is literal
      {L"*.txt", L"a.txt.bak", false},  // whole name only
      {L"*.txt", L"xa.txt", true},
      {L"a?c", L"abc", true},
      {L"a?c", L"ABC", true},
      {L"a?c", L"ac", false},
      {L"a?c", L"abbc", false},
      {L"*.(jpg|png)", L"IMG_0001.PNG", true},
      {L"*.(jpg|png)", L"IMG_0001.gif", false},
      {L"写真*", L"写真2024.jpg", true},
      {L"写真*", L"旅行写真.jpg", false},
      {L"[ab]*", L"b.txt", true},  // brackets keep their meaning
      {L"[ab]*", L"[ab].txt", false},
  };
  for (const auto& c : cases) {
    FqxWildcard w;
    ASSERT_TRUE(w.Compile(c.mask)) << c.mask;
    EXPECT_EQ(w.Match(c.name), c.match) << c.mask << " on " << c.name;
  }
}

// Until a Compile succeeds the expression stays empty and Match returns false.
TEST(Wildcard, InvalidMaskFailsAndKeepsThePreviousExpression) {
  FqxWildcard w;
  EXPECT_FALSE(w.Compile(L"("));
  EXPECT_EQ(w.GetExpression(), L"");
  EXPECT_FALSE(w.Match(L"("));  // nothing compiled yet

  ASSERT_TRUE(w.Compile(L"*.txt"));
  // Each mask is rejected by the regular-expression parser (an open group, an unclosed group, an
  // open bracket, a reversed repeat range, a repeat with nothing before it), and after each the
  // "*.txt" expression must still be there and still match.
  for (const wchar_t* bad : {L"(", L"*.(jpg", L"[a", L"a{3,1}", L"+x"}) {
    EXPECT_FALSE(w.Compile(bad)) << bad;
    EXPECT_EQ(w.GetExpression(), L"^.*[.]txt$");
    EXPECT_TRUE(w.Match(L"a.txt"));
  }
  // A null mask fails like a bad one and does not clear the expression.
  EXPECT_FALSE(w.Compile(nullptr));
  EXPECT_EQ(w.GetExpression(), L"^.*[.]txt$");
}

// The copy b starts with a's compiled "*.jpg"; recompiling b must leave a matching only its own
// mask.
TEST(Wildcard, CopiesShareTheCompiledMaskButRecompileAlone) {
  FqxWildcard a;
  ASSERT_TRUE(a.Compile(L"*.jpg"));
  FqxWildcard b = a;
  ASSERT_TRUE(b.Compile(L"*.png"));
  EXPECT_TRUE(a.Match(L"x.jpg"));
  EXPECT_FALSE(a.Match(L"x.png"));
  EXPECT_TRUE(b.Match(L"x.png"));
}

// Shell masks: only "*" and "?" mean anything; every other character,
// regular-expression syntax included, stands for itself, and letters of
// every script ignore case.
TEST(Wildcard, ShellMasksTakeEveryOtherCharacterLiterally) {
  const struct {
    const wchar_t* mask;
    const wchar_t* name;
    bool match;
  } cases[] = {
      {L"*.jpg", L"a.jpg", true},
      {L"*.jpg", L"A.JPG", true},
      {L"*.jpg", L"a.jpg.bak", false},
      {L"*.jpg", L"ajpg", false},
      {L"a*", L"ba", false},
      {L"a?c", L"abc", true},
      {L"a?c", L"ac", false},
      {L"*.(jpg|png)", L"x.png", false},
      {L"*.(jpg|png)", L"x.(jpg|png)", true},
      {L"[ab]*", L"b.txt", false},
      {L"[ab]*", L"[ab].txt", true},
      {L"a+b", L"aab", false},
      {L"a+b", L"a+b", true},
      {L"\\d", L"\\d", true},
      {L"\\d", L"5", false},
      {L"$^.{}|", L"$^.{}|", true},
      {L"a b", L"A B", true},
      {L"*;*", L"x", false},  // no lists
      {L"*.*", L"noext", false},
      {L"Ä*", L"äb", true},
      {L"ＡＢ?", L"ａｂｃ", true},
      {L"σ", L"Σ", true},
      {L"写真*", L"写真2024.jpg", true},
      {L"**a**", L"xxaxx", true},
      {L"*", L"", true},
      {L"", L"", true},
      {L"?", L"", false},
      {L"a*b", L"a\nb", true},
  };
  // Every case compiles in kShellMask, so "(", "[", "+", "\\", "$", "^", "{", "|" and ";" in a
  // mask match only themselves.
  for (const auto& c : cases) {
    FqxWildcard w;
    ASSERT_TRUE(w.Compile(c.mask, WildcardSyntax::kShellMask)) << c.mask;
    EXPECT_EQ(c.match, w.Match(c.name)) << c.mask << " on " << c.name;
  }
  // A run of stars collapses to a single ".*", so "a***b" becomes "^a.*b$".
  FqxWildcard stars;
  ASSERT_TRUE(stars.Compile(L"a***b", WildcardSyntax::kShellMask));
  EXPECT_EQ(L"^a.*b$", stars.GetExpression());
}

// The pointer-range overloads use an end pointer rather than stopping at a NUL, so the NUL in the
// mask is a literal character that the name must hold in the same place.
TEST(Wildcard, ShellMasksTakeRangesWithNuls) {
  const std::wstring mask(L"a\0*", 3);
  const std::wstring yes(L"a\0xyz", 5);
  FqxWildcard w;
  ASSERT_TRUE(w.Compile(mask.data(), mask.data() + mask.size(), WildcardSyntax::kShellMask));
  EXPECT_TRUE(w.Match(yes.data(), yes.data() + yes.size()));
  EXPECT_FALSE(w.Match(L"axyz"));
  FqxWildcard empty;
  // An empty range, here both pointers null, compiles to a mask that matches only the empty name.
  ASSERT_TRUE(empty.Compile(nullptr, nullptr, WildcardSyntax::kShellMask));
  EXPECT_TRUE(empty.Match(nullptr, nullptr));
  EXPECT_FALSE(empty.Match(L"a"));
}

// boost::regex_match throws std::runtime_error when matching becomes too costly, and the raw
// expression built with the same flags shows this for 255 'a's and no 'b'; Match must catch that
// and report no match.
TEST(Wildcard, AMaskTooCostlyForTheMatcherIsNoMatchNotAnException) {
  const wchar_t* mask = L"*a*a*a*a*a*a*a*a*a*a*b";
  const std::wstring name(255, L'a');
  // The matcher itself gives up by throwing on this pair.
  const boost::wregex raw(L"^.*a.*a.*a.*a.*a.*a.*a.*a.*a.*a.*b$",
                          boost::wregex::perl | boost::wregex::icase | boost::wregex::collate);
  EXPECT_THROW(boost::regex_match(name, raw), std::runtime_error);

  FqxWildcard w;
  ASSERT_TRUE(w.Compile(mask));
  bool matched = true;
  // matched starts true, so the check below fails unless Match really returned false.
  EXPECT_NO_THROW(matched = w.Match(name));
  EXPECT_FALSE(matched);
  // On a short name the same compiled mask stays within the matcher's limits and matches.
  EXPECT_TRUE(w.Match(L"aaaaaaaaaab"));  // the mask still works on names it can decide
}

}  // namespace
}  // namespace fqx
