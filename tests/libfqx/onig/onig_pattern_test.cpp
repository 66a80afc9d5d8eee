/*
 * Tests compiled patterns against the loaded library: successive matches through a Matcher, single
 * searches into a reusable Region, compile failures, recompiling, and use from several threads.
 * Offsets count wchar_t characters, so 😀 takes a single position here. The fixture loads the
 * library before each test and unloads it after. AllMatches gathers the start and end of each
 * match that a matcher finds in a null-terminated text.
 */
#include "libfqx/onig/fqx_onig_pattern.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "libfqx/onig/fqx_onig_library.h"

namespace libfqx_onig {
namespace {

using Span = std::pair<size_t, size_t>;

// An empty list also stands for a pattern or a text that gives no matcher.
std::vector<Span> AllMatches(const Pattern& pattern, const wchar_t* text) {
  std::vector<Span> spans;
  auto matcher = pattern.CreateMatcher(text);
  if (!matcher) return spans;
  // Bounded so a matcher that stands still fails the test instead of hanging.
  for (int i = 0; i < 100 && matcher->Find(); ++i)
    spans.emplace_back(matcher->MatchStart(), matcher->MatchEnd());
  return spans;
}

class OnigPattern : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadOniguruma()); }
  void TearDown() override { UnloadOniguruma(); }
};

TEST_F(OnigPattern, FindsSuccessiveMatchesInCharacters) {
  // Spans are start and end in characters. An empty match at the very end is not reported: a*
  // finds nothing in empty text, and on baa it stops after 1..3. In 写真01 写真2 写真34 the middle one
  // has a single digit, so the spans are 0..4 and 9..13.
  const struct {
    const wchar_t* pattern;
    unsigned options;
    const wchar_t* text;
    std::vector<Span> spans;
  } cases[] = {
      // An empty match moves on by one character, then the run of a's.
      {L"a*", kOptionNone, L"baa", {{0, 0}, {1, 3}}},
      {L"a*", kOptionNone, L"", {}},
      {L"x", kOptionNone, L"", {}},
      {L"x", kOptionNone, L"abc", {}},
      // Offsets count characters, also outside the basic plane.
      {L".", kOptionNone, L"😀x", {{0, 1}, {1, 2}}},
      {L"", kOptionNone, L"😀", {{0, 0}}},
      {L"ログ", kOptionNone, L"ログ、ログ、ログ", {{0, 2}, {3, 5}, {6, 8}}},
      {L"カタログ", kOptionNone, L"ディスクのカタログを作る", {{5, 9}}},
      {L"[ぁ-ん]+", kOptionNone, L"漢字ひらがなカナ", {{2, 6}}},
      {L"\\p{Katakana}+", kOptionNone, L"漢字ひらがなカナ", {{6, 8}}},
      {L"写真\\d{2}", kOptionNone, L"写真01 写真2 写真34", {{0, 4}, {9, 13}}},
      {L"abc", kOptionNone, L"ABC", {}},
      {L"abc", kOptionIgnoreCase, L"ABC", {{0, 3}}},
      {L"ä", kOptionNone, L"Ä", {}},
      {L"ä", kOptionIgnoreCase, L"Ä", {{0, 1}}},
      {L"ａｂｃ", kOptionNone, L"ＡＢＣ", {}},
      {L"ａｂｃ", kOptionIgnoreCase, L"xＡＢＣx", {{1, 4}}},
      {L"σ", kOptionIgnoreCase, L"ΣΑΣ", {{0, 1}, {2, 3}}},
      {L"(?i)ｄｉｓｋ", kOptionNone, L"ＤＩＳＫ１", {{0, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "options " << c.options << " pattern #"
                                    << (&c - cases));
    Pattern pattern(c.pattern, c.options);
    ASSERT_TRUE(pattern.IsCompiled());
    // A compiled pattern keeps its source text.
    EXPECT_EQ(c.pattern, pattern.GetText());
    EXPECT_EQ(c.spans, AllMatches(pattern, c.text));
  }
}

// One search from the start with a region kept from search to search: the
// same first match a matcher finds, over a range that may hold NULs.
TEST_F(OnigPattern, SearchWithARegionFindsTheFirstMatchInARange) {
  // b$ in ab, NUL, ab matches only at 4..5: the NUL does not end the range, so the b before it is
  // not at the end.
  const struct {
    const wchar_t* pattern;
    unsigned options;
    std::wstring text;
    bool found;
    Span span;
  } cases[] = {
      {L"b+", kOptionNone, L"abba", true, {1, 3}},
      {L"x", kOptionNone, L"abba", false, {}},
      {L"^$", kOptionNone, L"", true, {0, 0}},
      {L"b$", kOptionNone, std::wstring(L"ab\0ab", 5), true, {4, 5}},
      {L"カタログ", kOptionIgnoreCase, L"ディスクのカタログ", true, {5, 9}},
      {L"ａｂｃ", kOptionIgnoreCase, L"xＡＢＣ", true, {1, 4}},
      {L"\\d+", kOptionNone, L"写真2024", true, {2, 6}},
  };
  // One region is reused throughout; each search overwrites it.
  Region region;
  ASSERT_TRUE(region.IsValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pattern #" << (&c - cases));
    Pattern pattern(c.pattern, c.options);
    ASSERT_TRUE(pattern.IsCompiled());
    const wchar_t* first = c.text.data();
    EXPECT_EQ(c.found, pattern.Search(first, first + c.text.size(), region));
    if (c.found) {
      EXPECT_EQ(c.span, Span(region.MatchStart(), region.MatchEnd()));
    }
  }
  Pattern bad(L"(", kOptionNone);
  const std::wstring_view open = L"(";
  // Searching with an uncompiled pattern just reports no match.
  EXPECT_FALSE(bad.Search(open.data(), open.data() + open.size(), region));
}

// Compiling and freeing take the binding's lock; a search on its own region
// does not, so it runs while another thread holds the lock.
TEST_F(OnigPattern, SearchesDoNotWaitForTheLock) {
  // The pattern is compiled before the lock is taken, since compiling needs that lock.
  const Pattern pattern(L"カタログ", kOptionNone);
  const std::wstring text = L"ディスクのカタログ";
  Region region;
  std::atomic<bool> found{false};
  std::promise<void> searched;
  std::future<void> searchedFuture = searched.get_future();
  // The test holds the binding's lock for the whole search.
  std::unique_lock<std::mutex> held(CompileLock());
  std::thread searcher([&] {
    found = pattern.Search(text.data(), text.data() + text.size(), region);
    searched.set_value();
  });
  // A guard against hanging, not a measurement: a search that waited for
  // the lock would never finish while it is held.
  const bool finishedWhileHeld = searchedFuture.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Released before joining, so a searcher stuck on the lock could still end and the join does not
  // hang.
  held.unlock();
  searcher.join();
  EXPECT_TRUE(finishedWhileHeld);
  EXPECT_TRUE(found);
}

TEST_F(OnigPattern, MatcherSeesOnlyTheTextUpToItsTerminator) {
  // The array holds a NUL; the matcher stops there and sees only ab.
  const wchar_t text[] = L"ab\0ab";
  Pattern pattern(L"b", kOptionNone);
  EXPECT_EQ((std::vector<Span>{{1, 2}}), AllMatches(pattern, text));
  // A null text gives no matcher and so no matches.
  EXPECT_TRUE(AllMatches(pattern, nullptr).empty());
}

TEST_F(OnigPattern, FailedCompilationGivesNoMatcher) {
  // Unbalanced parentheses, an open class, a lone backslash, a quantifier with nothing before it,
  // and a reference to an undefined name.
  const wchar_t* const kBad[] = {L"(", L"a)", L"[a-", L"\\", L"*", L"(?<n>a)\\k<m>"};
  for (const wchar_t* const& bad : kBad) {
    SCOPED_TRACE(testing::Message() << "pattern #" << (&bad - kBad));
    Pattern pattern(bad, kOptionNone);
    EXPECT_FALSE(pattern.IsCompiled());
    // A failed pattern keeps no text.
    EXPECT_TRUE(pattern.GetText().empty());
    EXPECT_EQ(nullptr, pattern.CreateMatcher(L"abc"));
  }
  // A null source compiles nothing.
  Pattern none(nullptr, kOptionNone);
  EXPECT_FALSE(none.IsCompiled());
}

TEST_F(OnigPattern, RecompilingReplacesTheFirstExpression) {
  Pattern pattern(L"a", kOptionNone);
  ASSERT_TRUE(pattern.IsCompiled());
  const std::wstring second = L"ネ+";
  // Compile takes a range with an explicit encoding and syntax; ネ+ on aネネa then gives 1..3.
  ASSERT_TRUE(pattern.Compile(second.data(), second.data() + second.size(),
                              DefaultEncoding(), RubySyntax(), kOptionNone));
  EXPECT_EQ(second, pattern.GetText());
  EXPECT_EQ((std::vector<Span>{{1, 3}}), AllMatches(pattern, L"aネネa"));

  const std::wstring bad = L"(";
  EXPECT_FALSE(pattern.Compile(bad.data(), bad.data() + bad.size(), DefaultEncoding(),
                               RubySyntax(), kOptionNone));
  // A failed recompile also drops the expression that was there before.
  EXPECT_FALSE(pattern.IsCompiled());
  EXPECT_TRUE(pattern.GetText().empty());
  // A null range fails, and so does a null encoding.
  EXPECT_FALSE(pattern.Compile(nullptr, nullptr, DefaultEncoding(), RubySyntax(),
                               kOptionNone));
  EXPECT_FALSE(pattern.Compile(second.data(), second.data() + second.size(), nullptr,
                               RubySyntax(), kOptionNone));

  pattern.Free();
  // Freeing twice is allowed.
  pattern.Free();
  EXPECT_FALSE(pattern.IsCompiled());
}

// Compile, search and free from eight threads at once over one shared pattern
// and patterns of their own; every thread must see exactly its matches.
TEST_F(OnigPattern, EightThreadsSearchAtOnce) {
  // Each repetition holds one カタログ and one CATALOG, so a full pass finds 50 * 2 = 100 shared
  // matches. Odd threads count ディスク, once per repetition, and even threads count 、 and 。, twice
  // per repetition.
  const Pattern shared(L"カタログ|catalog", kOptionIgnoreCase);
  ASSERT_TRUE(shared.IsCompiled());
  std::wstring text;
  for (int i = 0; i < 50; ++i) text += L"ディスクのカタログ、CATALOG。";
  constexpr int kThreads = 8;
  // Threads wait here until all eight have arrived, so their work overlaps.
  std::latch start(kThreads);
  // Each thread writes only its own slot of these counts.
  std::vector<int> sharedCounts(kThreads), ownCounts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < 40; ++round) {
        auto matcher = shared.CreateMatcher(text.c_str());
        while (matcher->Find()) ++sharedCounts[t];
        // Compiling and freeing a pattern each round runs the locked path alongside the other
        // threads' searches.
        Pattern own(t % 2 ? L"ディスク" : L"[。、]", kOptionNone);
        auto mine = own.CreateMatcher(text.c_str());
        while (mine && mine->Find()) ++ownCounts[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(40 * 100, sharedCounts[t]) << "thread " << t;
    EXPECT_EQ(40 * (t % 2 ? 50 : 100), ownCounts[t]) << "thread " << t;
  }
}

}  // namespace
}  // namespace libfqx_onig
