// The three keyword finders: operand tests, foldings, preparing and its
// refusals, copies for other threads.
#include <gtest/gtest.h>

#include <string>

#include "Search/DefaultFinder.h"
#include "Search/RegexpFinder.h"
#include "Search/SearchRequest.h"
#include "Search/WildcardFinder.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "platform/codepage.h"

namespace {

using hdx::DefaultFinderPtr;

class Finders : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(libfqx_onig::LoadOniguruma()); }
  void TearDown() override { libfqx_onig::UnloadOniguruma(); }
};

DefaultFinderPtr Prepared(int mode, const std::wstring& text, bool icase, bool iwidth) {
  DefaultFinderPtr finder = NewFinderForMode(mode);
  if (!finder) return nullptr;
  finder->m_text = text;
  finder->m_options.m_switches[SearchOptions::kIgnoreCase] = icase;
  finder->m_options.m_switches[SearchOptions::kIgnoreWidth] = iwidth;
  return finder->Prepare() ? finder : nullptr;
}

constexpr int kPlain = SearchSettings::kModePlain;
constexpr int kWild = SearchSettings::kModeWildcard;
constexpr int kRegex = SearchSettings::kModeRegex;

TEST_F(Finders, MatchTable) {
  const struct {
    int mode;
    bool icase, iwidth;
    const wchar_t* search;
    const wchar_t* text;
    bool match;
  } cases[] = {
      // Operators are never folded, so they keep working with width ignored.
      {kPlain, false, true, L"foo bar", L"a foo and a bar", true},
      {kPlain, false, true, L"foo bar", L"a foo", false},
      {kPlain, false, true, L"foo OR bar", L"bar only", true},
      {kPlain, false, true, L"foo and bar", L"bar foo", true},
      {kPlain, false, true, L"foo \"AND\" bar", L"bar foo", true},
      {kPlain, false, true, L"a NOT b", L"xa", true},
      {kPlain, false, true, L"a NOT b", L"ab", false},
      {kPlain, false, true, L"a OR b c", L"a", false},
      {kPlain, false, true, L"a OR b c", L"ac", true},
      {kPlain, false, true, L"NOT a", L"xyz", true},
      {kPlain, false, true, L"NOT a", L"xaz", false},
      {kPlain, false, true, L"NOT a", L"", true},
      {kPlain, false, true, L"(NOT a) b", L"b", true},
      {kPlain, false, true, L"(a b", L"ba", true},
      {kPlain, false, true, L"\"a b\"", L"b a", false},
      {kPlain, false, true, L"\"a b\"", L"xa by", true},
      {kPlain, false, true, L"a\\\"b", L"a\"b", true},
      {kPlain, false, true, L"\"ab", L"cab", true},
      // Case and width.
      {kPlain, true, false, L"ABC", L"xabcx", true},
      {kPlain, true, false, L"ＡＢＣ", L"ａｂｃ", true},
      {kPlain, true, false, L"ＡＢＣ", L"abc", false},
      {kPlain, false, true, L"abc", L"ａｂｃ", true},
      {kPlain, false, true, L"ＡＢＣ", L"abc", false},
      {kPlain, false, true, L"abc", L"ABC", false},
      {kPlain, true, true, L"ＡＢＣ", L"abc", true},
      {kPlain, false, false, L"abc", L"ａｂｃ", false},
      {kPlain, false, false, L"abc", L"ABC", false},
      {kPlain, false, true, L"写真 2011", L"写真２０１１", true},
      // Wildcards: the whole text, the shell's case rules.
      {kWild, false, true, L"*.jpg", L"a.jpg", true},
      {kWild, false, true, L"*.jpg", L"a.jpg.bak", false},
      {kWild, false, true, L"a*", L"ba", false},
      {kWild, false, true, L"*.jpg", L"A.JPG", true},
      {kWild, false, true, L"a?c", L"a?c", true},
      {kWild, false, true, L"a?c", L"abc", true},
      {kWild, false, false, L"*.jpg", L"ａ.jpg", true},
      {kWild, false, true, L"*.jpg", L"x．ｊｐｇ", true},
      {kWild, false, true, L"*.jpg OR *.png", L"x.png", true},
      {kWild, false, true, L"a* NOT *z", L"abz", false},
      {kWild, false, true, L"(a|b)*", L"a.txt", false},
      {kWild, false, true, L"[x]*", L"[x]1", true},
      // Regular expressions, found anywhere; an empty text never matches.
      {kRegex, false, true, L"\\\\d+", L"IMG2024", true},
      {kRegex, false, true, L"\\\\d+", L"IMG", false},
      {kRegex, false, true, L"\"(jpg|png)$\"", L"a.png", true},
      {kRegex, false, true, L"\"(jpg|png)$\"", L"a.png.bak", false},
      // Unquoted, the parentheses split it: jpg|png AND $.
      {kRegex, false, true, L"(jpg|png)$", L"a.png.bak", true},
      {kRegex, false, true, L"abc", L"ａｂｃ", false},
      {kRegex, true, true, L"abc", L"xABCx", true},
      {kRegex, true, false, L"ａｂｃ", L"ＡＢＣ", true},
      {kRegex, false, false, L"^$", L"", false},
      {kRegex, false, false, L"NOT x", L"", true},
      {kRegex, false, false, L"a NOT \"^a$\"", L"a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " icase " << c.icase << " iwidth " << c.iwidth << " '"
                                    << platform::EncodeOsName(c.search) << "' on '" << platform::EncodeOsName(c.text)
                                    << "'");
    DefaultFinderPtr finder = Prepared(c.mode, c.search, c.icase, c.iwidth);
    ASSERT_TRUE(finder);
    EXPECT_EQ(c.match, finder->Match(c.text));
  }
}

TEST_F(Finders, PreparingRefusesWhatCannotBeSearched) {
  const struct {
    int mode;
    const wchar_t* search;
  } cases[] = {
      {kPlain, L""},       {kPlain, L"  "},     {kPlain, L"ab\"cd\""}, {kPlain, L"\"\""},    {kPlain, L"AND"},
      {kPlain, L"a OR"},   {kPlain, L")"},      {kPlain, L"( )"},      {kWild, L"a ) b"},   {kWild, L"NOT"},
      {kRegex, L"\"a(\""}, {kRegex, L"a ["},    {kRegex, L"*"},        {kRegex, L"OR b"},
  };
  for (const auto& c : cases) {
    DefaultFinderPtr finder = NewFinderForMode(c.mode);
    finder->m_text = c.search;
    EXPECT_FALSE(finder->Prepare()) << c.mode << " " << platform::EncodeOsName(c.search);
    EXPECT_FALSE(finder->Match(L"anything"));
  }
  EXPECT_EQ(nullptr, NewFinderForMode(3));
  EXPECT_EQ(nullptr, NewFinderForMode(-1));
}

TEST_F(Finders, TokensShowTheOperandsAsTheyAreTested) {
  DefaultFinderPtr plain = Prepared(kPlain, L"Ab or Cd", true, true);
  ASSERT_TRUE(plain);
  EXPECT_EQ((std::vector<std::wstring>{L"ａｂ", L"ｃｄ", L"or"}), plain->m_tokens);
  DefaultFinderPtr wild = Prepared(kWild, L"A?.*", false, true);
  ASSERT_TRUE(wild);
  EXPECT_EQ((std::vector<std::wstring>{L"Ａ?．*"}), wild->m_tokens);
  DefaultFinderPtr regex = Prepared(kRegex, L"\"A b\" (x|y)$", true, true);
  ASSERT_TRUE(regex);
  EXPECT_EQ((std::vector<std::wstring>{L"A b", L"x|y", L"AND", L"$", L"AND"}), regex->m_tokens);
  EXPECT_EQ(3u, static_cast<hdx::RegexpFinder&>(*regex).m_patterns.size());
}

TEST_F(Finders, TheRegularExpressionFinderTurnsIgnoreWidthOff) {
  DefaultFinderPtr regex = Prepared(kRegex, L"abc", false, true);
  ASSERT_TRUE(regex);
  EXPECT_EQ(0, regex->m_options.m_switches[SearchOptions::kIgnoreWidth]);
  DefaultFinderPtr plain = Prepared(kPlain, L"abc", false, true);
  EXPECT_EQ(1, plain->m_options.m_switches[SearchOptions::kIgnoreWidth]);
}

// What a pool's other threads get: the same class, text and switches, its
// own prepared state; the original keeps working beside it.
TEST_F(Finders, PreparedCopiesMatchAsTheOriginal) {
  const wchar_t* texts[] = {L"IMG_0001.JPG", L"img_0001.jpg.bak", L"notes.txt", L"ＩＭＧ９.jpg", L""};
  for (int mode : {kPlain, kWild, kRegex}) {
    DefaultFinderPtr original = Prepared(mode, mode == kWild ? L"img*.jpg" : L"img NOT bak", true, true);
    ASSERT_TRUE(original) << mode;
    original->m_options.Column(12) = 1;  // set after preparing
    DefaultFinderPtr copy = original->ClonePrepared();
    ASSERT_TRUE(copy) << mode;
    const hdx::DefaultFinder& originalFinder = *original;
    const hdx::DefaultFinder& copyFinder = *copy;
    EXPECT_EQ(typeid(originalFinder), typeid(copyFinder));
    EXPECT_EQ(original->m_tokens, copy->m_tokens);
    EXPECT_EQ(1, copy->m_options.Column(12));
    for (const wchar_t* text : texts) EXPECT_EQ(original->Match(text), copy->Match(text)) << mode;
  }
  hdx::DefaultFinder unprepared;
  EXPECT_EQ(nullptr, unprepared.ClonePrepared());
}

TEST_F(Finders, WithoutOnigurumaARegularExpressionCannotBePrepared) {
  libfqx_onig::UnloadOniguruma();
  hdx::RegexpFinder finder;
  finder.m_text = L"abc";
  EXPECT_FALSE(finder.Prepare());
}

}  // namespace
