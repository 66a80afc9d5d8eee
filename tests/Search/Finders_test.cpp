// The three keyword finders: operand tests, foldings, preparing and its
// refusals, copies for other threads.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "Search/DefaultFinder.h"
#include "Search/RegexpFinder.h"
#include "Search/SearchRequest.h"
#include "Search/SearchTokens.h"
#include "Search/WildcardFinder.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "platform/codepage.h"

namespace {

using hdx::DefaultFinderPtr;

// Oniguruma is loaded before each test and unloaded after it; the regular expression finder cannot
// prepare without it. SetUp asserts so that no test runs after a failed load.
class Finders : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(libfqx_onig::LoadOniguruma()); }
  void TearDown() override { libfqx_onig::UnloadOniguruma(); }
};

// Gives null both for a mode with no finder and for a text that Prepare refuses, so callers must
// assert on the pointer before using it. Only the two switches are set; every other option keeps
// the finder's default.
DefaultFinderPtr Prepared(int mode, const std::wstring& text, bool icase, bool iwidth) {
  DefaultFinderPtr finder = NewFinderForMode(mode);
  if (!finder) return nullptr;
  finder->m_text = text;
  finder->m_options.m_switches[SearchOptions::kIgnoreCase] = icase;
  finder->m_options.m_switches[SearchOptions::kIgnoreWidth] = iwidth;
  return finder->Prepare() ? finder : nullptr;
}

// The three modes that NewFinderForMode knows; it gives null for others, such as 3 and -1.
constexpr int kPlain = SearchSettings::kModePlain;
constexpr int kWild = SearchSettings::kModeWildcard;
constexpr int kRegex = SearchSettings::kModeRegex;

// Every row prepares its own finder. ASSERT_TRUE stops the loop at the first text that cannot be
// prepared, so the rows after it are not reported.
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
  // EncodeOsName turns the wide texts into narrow ones that gtest can print, so a failure names
  // its row.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " icase " << c.icase << " iwidth " << c.iwidth << " '"
                                    << platform::EncodeOsName(c.search) << "' on '" << platform::EncodeOsName(c.text)
                                    << "'");
    DefaultFinderPtr finder = Prepared(c.mode, c.search, c.icase, c.iwidth);
    ASSERT_TRUE(finder);
    EXPECT_EQ(c.match, finder->Match(c.text));
  }
}

// A finder whose Prepare failed must then match nothing, not even a text that contains no operand
// at all. Finders for the three known modes are used here without a null check.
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

// Operands are listed in the form they are tested in, followed by the operators in evaluation
// order. "Ab or Cd" with case and width ignored gives the full-width lower-case "ａｂ" and "ｃｄ", and
// the operator stays "or" as written. A wildcard mask widens its letters and its dot, but '?' and
// '*' stay as they are. The regular expression tokens keep their case and width. The implicit ANDs
// appear in postfix order, and each of the three operands gets its own pattern.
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

// Preparing a regular expression clears kIgnoreWidth in the finder's own options, while the plain
// finder keeps the switch as it was given.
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
  // The texts include a full-width one and an empty one, so that folding and the empty case are
  // compared as well.
  const wchar_t* texts[] = {L"IMG_0001.JPG", L"img_0001.jpg.bak", L"notes.txt", L"ＩＭＧ９.jpg", L""};
  for (int mode : {kPlain, kWild, kRegex}) {
    // The wildcard finder is given a mask, because its operands must match the whole text. The
    // other two are given an expression with NOT.
    DefaultFinderPtr original = Prepared(mode, mode == kWild ? L"img*.jpg" : L"img NOT bak", true, true);
    ASSERT_TRUE(original) << mode;
    // This option changes after Prepare, so the copy must carry the options as they are now, not
    // as they were when prepared.
    original->m_options.Column(12) = 1;  // set after preparing
    DefaultFinderPtr copy = original->ClonePrepared();
    ASSERT_TRUE(copy) << mode;
    const hdx::DefaultFinder& originalFinder = *original;
    const hdx::DefaultFinder& copyFinder = *copy;
    // typeid on the references compares the dynamic types, so a copy of a WildcardFinder or
    // RegexpFinder must keep its class.
    EXPECT_EQ(typeid(originalFinder), typeid(copyFinder));
    EXPECT_EQ(original->m_tokens, copy->m_tokens);
    EXPECT_EQ(1, copy->m_options.Column(12));
    for (const wchar_t* text : texts) EXPECT_EQ(original->Match(text), copy->Match(text)) << mode;
  }
  // A finder that was never prepared has nothing to copy, and so it gives null.
  hdx::DefaultFinder unprepared;
  EXPECT_EQ(nullptr, unprepared.ClonePrepared());
}

// A finder of `Base` that counts its operand tests.
template <class Base>
class Counting : public Base {
 public:
  // Counts the calls to TestOperand; callers reset it to zero before each Match.
  int tests = 0;

 protected:
  // Counts the call and then gives the base class's own answer, so the matching results are not
  // changed.
  bool TestOperand(size_t index, std::wstring_view folded) override {
    ++tests;
    return Base::TestOperand(index, folded);
  }
};

// Operands that repeat, equal once folded, give the answers of the same
// expression written with each once, and each distinct one is tested once
// per text, however often it is written.
TEST_F(Finders, RepeatedOperandsAreTestedOncePerText) {
  // `distinct` is an upper bound, checked with EXPECT_LE, because a short-circuiting chain may
  // test fewer operands than that. For example, "A b a B" with case ignored folds to the two
  // operands a and b, so no text may take more than 2 tests.
  const struct {
    int mode;
    const wchar_t* repeated;
    const wchar_t* once;  // null: never true
    int distinct;         // the most tests one text may take
  } cases[] = {
      {kPlain, L"a a a", L"a", 1},
      {kPlain, L"a OR a OR b", L"a OR b", 2},
      {kPlain, L"(a OR b) (b OR a)", L"a OR b", 2},
      {kPlain, L"A b a B", L"a b", 2},  // ignore case folds them together
      {kPlain, L"a NOT a", nullptr, 1},
      {kPlain, L"NOT a a", nullptr, 1},
      {kPlain, L"(a OR b) NOT (b OR a)", nullptr, 2},
      {kPlain, L"a (b OR (a OR b)) a", L"a (b OR a)", 2},
      {kWild, L"*.jpg *.JPG img* *.jpg", L"*.jpg img*", 2},
      {kRegex, L"[0-9] [0-9] x OR [0-9]", L"[0-9] x OR [0-9]", 2},
  };
  const wchar_t* texts[] = {L"a", L"b", L"ab", L"x", L"img1.jpg", L"IMG.JPG", L"x1", L""};
  for (const auto& c : cases) {
    // The reference finder uses the same switches as the counted one, so both fold alike. With no
    // `once`, the answer expected for every text is false.
    DefaultFinderPtr once = c.once ? Prepared(c.mode, c.once, true, true) : nullptr;
    ASSERT_TRUE(!c.once || once) << platform::EncodeOsName(c.once);
    std::shared_ptr<hdx::DefaultFinder> counted;
    // Counting is a template, so each mode needs its own subclass. The three ifs cover every mode
    // in the table, so `counted` is never null below.
    if (c.mode == kPlain) counted = std::make_shared<Counting<hdx::DefaultFinder>>();
    if (c.mode == kWild) counted = std::make_shared<Counting<hdx::WildcardFinder>>();
    if (c.mode == kRegex) counted = std::make_shared<Counting<hdx::RegexpFinder>>();
    counted->m_text = c.repeated;
    counted->m_options.m_switches[SearchOptions::kIgnoreCase] = 1;
    counted->m_options.m_switches[SearchOptions::kIgnoreWidth] = 1;
    ASSERT_TRUE(counted->Prepare()) << platform::EncodeOsName(c.repeated);
    for (const wchar_t* text : texts) {
      const std::string what = platform::EncodeOsName(std::wstring(c.repeated) + L" on " + text);
      // `tests` belongs to the template and not to DefaultFinder, so it is reached through the
      // concrete type that was created above.
      int& tests = c.mode == kPlain   ? static_cast<Counting<hdx::DefaultFinder>&>(*counted).tests
                   : c.mode == kWild ? static_cast<Counting<hdx::WildcardFinder>&>(*counted).tests
                                     : static_cast<Counting<hdx::RegexpFinder>&>(*counted).tests;
      tests = 0;
      EXPECT_EQ(once ? once->Match(text) : false, counted->Match(text)) << what;
      EXPECT_LE(tests, c.distinct) << what;
    }
  }
}

// Random texts of few distinct words, with operators and parentheses: the
// finder, which drops repeated operands from its chains, answers as the
// expression's own steps evaluated test by test.
TEST_F(Finders, DroppingRepeatedOperandsKeepsEveryAnswer) {
  // a and b are listed twice to make repeated operands likely. The operators and parentheses make
  // many random texts unparsable. The fixed seed makes every run draw the same 4000 texts.
  const wchar_t* words[] = {L"a", L"b", L"c", L"a", L"b", L"OR", L"NOT", L"AND", L"(", L")"};
  const wchar_t* texts[] = {L"", L"a", L"b", L"c", L"ab", L"bc", L"ac", L"abc"};
  std::mt19937 random(38);
  int prepared = 0;
  for (int round = 0; round < 4000; ++round) {
    std::wstring text;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) text += std::wstring(words[random() % std::size(words)]) + L" ";
    SearchExpression expression;
    DefaultFinderPtr finder = Prepared(kPlain, text, false, false);
    // Prepare and ParseSearchExpression must accept and refuse the same texts.
    ASSERT_EQ(ParseSearchExpression(text, &expression), finder != nullptr) << platform::EncodeOsName(text);
    if (!finder) continue;
    ++prepared;
    for (const wchar_t* t : texts) {
      // This is the scratch space of maxDepth + 1 booleans that EvaluateSearchSteps works in while
      // it evaluates `expression.steps`.
      std::unique_ptr<bool[]> room(new bool[expression.maxDepth + 1]);
      const std::wstring_view view(t);
      // The reference tests every operand as a plain substring find, with no folding. This matches
      // the finder, which was prepared with both switches off.
      const bool expected = EvaluateSearchSteps(expression.steps, room.get(), [&](unsigned i) {
        return view.find(expression.operands[i]) != std::wstring_view::npos;
      });
      EXPECT_EQ(expected, finder->Match(t)) << platform::EncodeOsName(text) << " on " << platform::EncodeOsName(t);
    }
  }
  // At least 500 of the 4000 texts must parse, so that the comparison above is not nearly empty.
  EXPECT_GT(prepared, 500);
}

// Thousands of the same mask: every text matches "*", on one test each.
TEST_F(Finders, ThousandsOfOneWildcardTestItOnce) {
  // This builds 6000 copies of "*" separated by spaces, an implicit AND of one mask. After
  // repeated operands are dropped, only one test is left, and the empty text matches "*" too.
  std::wstring stars = L"*";
  for (int i = 1; i < 6000; ++i) stars += L" *";
  Counting<hdx::WildcardFinder> finder;
  finder.m_text = stars;
  ASSERT_TRUE(finder.Prepare());
  for (const wchar_t* text : {L"a", L"IMG_0001.JPG", L""}) {
    finder.tests = 0;
    EXPECT_TRUE(finder.Match(text));
    EXPECT_EQ(1, finder.tests);
  }
}

// RegexpFinder::Prepare fails once Oniguruma is unloaded; TearDown then unloads it a second time.
TEST_F(Finders, WithoutOnigurumaARegularExpressionCannotBePrepared) {
  libfqx_onig::UnloadOniguruma();
  hdx::RegexpFinder finder;
  finder.m_text = L"abc";
  EXPECT_FALSE(finder.Prepare());
}

}  // namespace
