// The walk every search worker shares, with a tester that finds names
// containing a letter: order, batches, catalog names, the throttled count,
// cancel and failures, on one thread and on a pool.
#include "Search/SearchWalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>

#include "SearchHarness.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "support/fake_clock.h"

namespace hdxtest {
namespace {

using hdx::SearchOutcome;
using hdx::SearchTarget;
using hdx::SearchWalk;

// Finds items and catalogs whose name contains `letter`; may advance a
// clock, ask for a cancel or throw at the n-th test.
class LetterTester : public hdx::SearchTester {
 public:
  // Each tester gets its own copy of these settings, but the clock, counter and cancel flag are
  // pointers, so every tester made from one script shares them.
  struct Script {
    wchar_t letter = L'x';
    FakeClock* clock = nullptr;
    std::function<uint64_t(int)> clockAt;  // the clock's time at the n-th test
    std::atomic<int>* tests = nullptr;  // counts every test of every thread
    int cancelAt = 0;                   // the test after which to cancel
    std::atomic<bool>* cancel = nullptr;
    // Zero disables the throw. Otherwise the throw happens at that value of the shared counter,
    // whichever thread reaches it.
    int throwAt = 0;
    // When false, Enters refuses folders of archive kind, so nothing inside an archive is tested.
    bool enterArchives = true;
  };
  explicit LetterTester(const Script& script) : m_s(script) {}

  // Items and catalogs go through the same Test, so both advance the shared count and are matched
  // the same way.
  bool TestItem(const hdx::CatalogItem& item) override { return Test(item.m_name); }
  bool TestCatalog(const hdx::Catalog& catalog) override { return Test(catalog.m_name); }
  bool Enters(const hdx::CatalogFolder& folder) override {
    return m_s.enterArchives || folder.m_kind != hdx::ITEM_KIND_ARCHIVE;
  }

 private:
  // The order of steps is count, set the clock, maybe throw, maybe cancel, then match. Because the
  // cancel comes before the match, the item at the cancel point can still be a hit. Without a
  // counter n stays 0, so throwAt and cancelAt never fire.
  bool Test(const std::wstring& name) {
    const int n = m_s.tests ? ++*m_s.tests : 0;
    if (m_s.clock) m_s.clock->now = m_s.clockAt(n);
    if (m_s.throwAt && n == m_s.throwAt) throw std::runtime_error("tester broke");
    if (m_s.cancelAt && n >= m_s.cancelAt) m_s.cancel->store(true);
    return name.find(m_s.letter) != std::wstring::npos;
  }
  Script m_s;
};

// The factory captures a copy of the script and makes a new tester on each call.
hdx::SearchTesterFactory Testers(const LetterTester::Script& script) {
  return [script] { return std::make_unique<LetterTester>(script); };
}

// Runs the walk on a thread of its own while the test thread pumps.
SearchOutcome RunWalk(SearchHarness& harness, SearchWalk& walk, const hdx::SearchTesterFactory& testers) {
  std::atomic<bool> finished{false};
  // Stays kFailed unless the worker thread gets to store the outcome of Run.
  SearchOutcome outcome = SearchOutcome::kFailed;
  // Lets the harness ask the walk for the current catalog's name while it handles messages on this
  // thread.
  harness.catalogName = [&] { return walk.CatalogName(); };
  std::thread worker([&] {
    outcome = walk.Run(testers);
    finished = true;
    // Posts an empty message so the pump notices `finished` without waiting for another message.
    harness.Bridge().Post(0, 0);  // wakes the pump
  });
  EXPECT_TRUE(harness.Bridge().PumpUntil([&] { return finished.load(); }));
  worker.join();
  // Drains any messages posted after PumpUntil saw the flag set, so Trace and Hits are complete.
  harness.Bridge().Pump();
  return outcome;
}

// With the default letter 'x', the hits are bag/x1.dat, x2.dat inside z.zip, dir/sub/x3.dat and
// x4.dat; the name Vol3x also contains x. A "|" marks the path inside an archive.
std::vector<hdx::CatalogPtr> SmallDocument() {
  return {
      MakeCatalog(L"Vol1", {L"a.dat", L"bag/", L"bag/x1.dat", L"bag/y.dat", L"z.zip|/x2.dat"}),
      MakeCatalog(L"Vol2", {L"q.dat"}),
      MakeCatalog(L"Vol3x", {L"dir/sub/x3.dat", L"x4.dat"}),
  };
}

// Many catalogs of many items, names with and without the letter.
std::vector<hdx::CatalogPtr> LargeDocument(int catalogs, int itemsEach) {
  // A fixed seed keeps the document identical across the single-thread and pool runs being
  // compared.
  std::mt19937 gen(7);
  std::vector<hdx::CatalogPtr> doc;
  for (int c = 0; c < catalogs; ++c) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < itemsEach; ++i) {
      // About one name in three contains x and is a hit.
      std::wstring name = std::to_wstring(i) + (gen() % 3 == 0 ? L"x" : L"a") + L".jpg";
      // Items go into seven folders, and every fifth item is placed inside a z.zip archive.
      paths.push_back(L"d" + std::to_wstring(i % 7) + (i % 5 == 0 ? L"/z.zip|/" : L"/") + name);
    }
    doc.push_back(MakeCatalog(L"Vol" + std::to_wstring(c), paths));
  }
  return doc;
}

void AddAll(SearchWalk& walk, const std::vector<hdx::CatalogPtr>& doc, bool announce) {
  for (const auto& c : doc) walk.AddCatalog(c.get(), announce);
}

// In the trace, each catalog's name comes before that catalog's hits. Vol2 is announced but not
// searched, so its name appears with no hits, and END carries the hit count.
TEST(SearchWalk, SendsBeginNamesHitsInTreeOrderAndEnd) {
  SearchHarness harness;
  auto doc = SmallDocument();
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  walk.SetThreadCount(1);
  walk.AddCatalog(doc[0].get(), true);
  // The third argument false means announced but not searched.
  walk.AddCatalog(doc[1].get(), true, false);  // announced, not searched
  walk.AddCatalog(doc[2].get(), true);
  EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers({})));
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "hit bag/x1.dat", "hit z.zip/x2.dat", "name Vol2",
                                      "name Vol3x", "hit dir/sub/x3.dat", "hit x4.dat", "end 4"}),
            harness.Trace());
  EXPECT_EQ(4u, walk.HitCount());
}

TEST(SearchWalk, ZeroHitsStillBeginAndEnd) {
  for (unsigned threads : {1u, 8u}) {
    SearchHarness harness;
    auto doc = SmallDocument();
    SearchWalk walk(&harness.Bridge(), harness.Dialog());
    walk.SetThreadCount(threads);
    AddAll(walk, doc, false);
    LetterTester::Script script;
    // No name contains '#', and the catalogs are not announced, so only BEGIN and END are sent.
    script.letter = L'#';
    EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers(script)));
    EXPECT_EQ((std::vector<std::string>{"begin 0 0", "end 0"}), harness.Trace()) << threads << " threads";
  }
}

TEST(SearchWalk, AnEmptyPlanEndsAtOnce) {
  SearchHarness harness;
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers({})));
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "end 0"}), harness.Trace());
}

// With the kCatalogs target, the second BEGIN field is 1 and the catalog names themselves are
// tested; only Vol3x contains x.
TEST(SearchWalk, CatalogTargetTestsTheCatalogsThemselves) {
  SearchHarness harness;
  auto doc = SmallDocument();
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  walk.SetTarget(SearchTarget::kCatalogs);
  AddAll(walk, doc, true);
  EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers({})));
  // Hits here point to catalogs, so the trace prints the catalog name.
  auto name = [](void* hit) { return platform::EncodeOsName(static_cast<hdx::Catalog*>(hit)->m_name); };
  EXPECT_EQ((std::vector<std::string>{"begin 0 1", "name Vol1", "name Vol2", "name Vol3x", "hit Vol3x", "end 1"}),
            harness.Trace(name));
}

TEST(SearchWalk, ATesterMayKeepTheWalkOutOfArchives) {
  SearchHarness harness;
  auto doc = SmallDocument();
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  // Added without the announce flag, so the trace shows no "name Vol1".
  walk.AddCatalog(doc[0].get());
  LetterTester::Script script;
  script.enterArchives = false;
  EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers(script)));
  // x2.dat sits inside z.zip, so refusing archives leaves only one hit.
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "hit bag/x1.dat", "end 1"}), harness.Trace());
}

// The same hits, in the same order and after the same catalog names, on
// one thread and on a pool; only the batching may differ. The clock stands
// still, so no timed hit count comes between them.
TEST(SearchWalk, APoolDeliversExactlyWhatOneThreadDelivers) {
  auto doc = LargeDocument(40, 600);
  std::vector<std::string> reference;
  for (unsigned threads : {1u, 2u, 8u}) {
    FakeClock clock;
    SearchHarness harness;
    SearchWalk walk(&harness.Bridge(), harness.Dialog());
    walk.SetThreadCount(threads);
    walk.SetClock(&clock);
    AddAll(walk, doc, true);
    EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers({})));
    std::vector<std::string> trace = harness.Trace();
    // 40 catalogs of 600 items give thousands of hits, enough that the pool actually splits the
    // work among its threads.
    ASSERT_GT(trace.size(), 40u * 150);
    if (threads == 1)
      reference = trace;
    else
      EXPECT_EQ(reference, trace) << threads << " threads";
    // The final END always reports exactly the number of hits the panels received.
    EXPECT_EQ("end " + std::to_string(harness.Hits().size()), trace.back());
  }
}

TEST(SearchWalk, BatchesHoldAtMostTheLimitAndReachEveryPanelInOrder) {
  std::vector<std::wstring> paths;
  // Every name contains x, so each item is a hit and the total is more than two full batches.
  for (size_t i = 0; i < hdx::kMaxHitBatch * 2 + 10; ++i) paths.push_back(L"x" + std::to_wstring(i));
  auto catalog = MakeCatalog(L"Big", paths);
  for (unsigned threads : {1u, 4u}) {
    SearchHarness harness;
    SearchWalk walk(&harness.Bridge(), harness.Dialog());
    walk.SetThreadCount(threads);
    walk.AddCatalog(catalog.get());
    // The same catalog is added twice, so the expected hit order is its children twice over, which
    // is why the index below is taken modulo the path count.
    walk.AddCatalog(catalog.get());
    EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers({})));
    std::vector<void*> hits = harness.Hits();
    ASSERT_EQ(paths.size() * 2, hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
      ASSERT_EQ(catalog->m_root->Children()[i % paths.size()].get(), hits[i]) << i;
    for (const SearchEvent& e : harness.events)
      if (e.kind == SearchEvent::Hits) {
        EXPECT_LE(e.hits.size(), hdx::kMaxHitBatch);
      }
  }
}

// The count goes to the dialog only when more than 1000 ms have passed
// (the clock read after every kCountClockStride targets), and never ahead
// of the hits the panels hold.
TEST(SearchWalk, HitCountIsThrottledByTheClockAndFollowsDeliveredHits) {
  SearchHarness harness;
  std::vector<std::wstring> paths;
  for (int i = 0; i < 200; ++i) paths.push_back(L"x" + std::to_wstring(i));
  auto catalog = MakeCatalog(L"Vol", paths);
  FakeClock clock;
  std::atomic<int> tests{0};
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  walk.SetThreadCount(1);
  walk.SetClock(&clock);
  walk.AddCatalog(catalog.get());
  LetterTester::Script script;
  script.clock = &clock;
  script.tests = &tests;
  // The clock advances 20 ms per test across all 201 tests (the root folder plus 200 items).
  script.clockAt = [](int n) { return uint64_t(n) * 20; };  // the root folder is the first test
  EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers(script)));
  ASSERT_EQ(64u, hdx::kCountClockStride);
  // Read at tests 64 (1280 ms: report), 128 (2560: report), 192 (3840: report).
  std::vector<uint64_t> counts;
  // A running total of hits delivered so far; each reported count must equal this total at the
  // moment the count arrives.
  size_t delivered = 0;
  for (const SearchEvent& e : harness.events) {
    if (e.kind == SearchEvent::Hits) delivered += e.hits.size();
    if (e.kind != SearchEvent::HitCount) continue;
    counts.push_back(e.wParam);
    EXPECT_EQ(delivered, e.wParam);
  }
  // 63 is the count at test 64, because the root folder took the first test without being a hit;
  // 127 and 191 follow the same way.
  EXPECT_EQ((std::vector<uint64_t>{63, 127, 191}), counts);
  EXPECT_EQ("end 200", harness.Trace().back());
}

// The clock shows 1000 ms through test 64 and 2000 ms after that. The read at test 64 finds
// exactly 1000 ms, which is not more than 1000, so the only report is 127, taken at test 128.
// There is no test 192, since the total is 151 tests.
TEST(SearchWalk, ExactlyOneSecondIsNotYetAReport) {
  SearchHarness harness;
  std::vector<std::wstring> paths;
  for (int i = 0; i < 150; ++i) paths.push_back(L"x" + std::to_wstring(i));
  auto catalog = MakeCatalog(L"Vol", paths);
  FakeClock clock;
  std::atomic<int> tests{0};
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  walk.SetThreadCount(1);
  walk.SetClock(&clock);
  walk.AddCatalog(catalog.get());
  LetterTester::Script script;
  script.clock = &clock;
  script.tests = &tests;
  script.clockAt = [](int n) { return n <= 64 ? uint64_t(1000) : uint64_t(2000); };
  RunWalk(harness, walk, Testers(script));
  std::vector<uint64_t> counts;
  for (const SearchEvent& e : harness.events)
    if (e.kind == SearchEvent::HitCount) counts.push_back(e.wParam);
  EXPECT_EQ((std::vector<uint64_t>{127}), counts);
}

TEST(SearchWalk, NoCountWhenReportingIsOffOrThereIsNoDialog) {
  std::vector<std::wstring> paths;
  for (int i = 0; i < 200; ++i) paths.push_back(L"x" + std::to_wstring(i));
  auto catalog = MakeCatalog(L"Vol", paths);
  for (bool noDialog : {false, true}) {
    SearchHarness harness;
    FakeClock clock;
    // One pass has a dialog with reporting turned off; the other has reporting turned on but no
    // dialog. Neither may send a count, even though the clock jumps 5000 ms per test.
    SearchWalk walk(&harness.Bridge(), noDialog ? 0 : harness.Dialog());
    walk.SetThreadCount(1);
    walk.SetClock(&clock);
    walk.SetReportCount(noDialog);
    // Narrowing shows as the 1 in "begin 1 0".
    walk.SetNarrowing(true);
    walk.AddCatalog(catalog.get());
    LetterTester::Script script;
    script.clock = &clock;
    script.clockAt = [](int n) { return uint64_t(n) * 5000; };
    std::atomic<int> tests{0};
    script.tests = &tests;
    RunWalk(harness, walk, Testers(script));
    const std::vector<std::string> trace = harness.Trace();
    EXPECT_EQ("begin 1 0", trace.front());
    EXPECT_EQ("end 200", trace.back());
    for (const SearchEvent& e : harness.events) EXPECT_NE(SearchEvent::HitCount, e.kind) << noDialog;
  }
}

// Cancelled on one thread: the hits found before the cancel point arrive,
// the walk stops after the current item, no later catalog is announced.
TEST(SearchWalk, CancelStopsAfterTheCurrentItemKeepingWhatWasFound) {
  SearchHarness harness;
  auto doc = SmallDocument();
  std::atomic<bool> cancel{false};
  std::atomic<int> tests{0};
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  walk.SetThreadCount(1);
  walk.SetCancelCheck([&] { return cancel.load(); });
  AddAll(walk, doc, true);
  LetterTester::Script script;
  script.tests = &tests;
  script.cancel = &cancel;
  // Cancel is set at the fourth test. bag/x1.dat is still matched and delivered, and the shared
  // counter staying at 4 shows that no further test ran.
  script.cancelAt = 4;  // root, a.dat, bag, bag/x1.dat
  EXPECT_EQ(SearchOutcome::kCancelled, RunWalk(harness, walk, Testers(script)));
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "hit bag/x1.dat", "end 1"}), harness.Trace());
  EXPECT_EQ(4, tests.load());
}

// Hits wait for the next catalog's name and go with it; a cancel that comes
// with them leaves that catalog out, on one thread and on a pool.
TEST(SearchWalk, ACancelWithTheHitsBeforeANameLeavesThatCatalogOut) {
  auto doc = SmallDocument();
  for (unsigned threads : {1u, 8u}) {
    SearchHarness harness;
    std::atomic<bool> cancel{false};
    // The cancel is raised as soon as a batch of hits is handled. Vol1's hits travel with the name
    // Vol3x, so Vol3x's own hits and the Vol2 name never arrive.
    harness.onHits = [&] { cancel = true; };
    SearchWalk walk(&harness.Bridge(), harness.Dialog());
    walk.SetThreadCount(threads);
    walk.SetCancelCheck([&] { return cancel.load(); });
    walk.AddCatalog(doc[0].get(), true);
    walk.AddCatalog(doc[2].get(), true);  // hits of its own, never delivered
    walk.AddCatalog(doc[1].get(), true);
    EXPECT_EQ(SearchOutcome::kCancelled, RunWalk(harness, walk, Testers({})));
    EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "hit bag/x1.dat", "hit z.zip/x2.dat", "name Vol3x",
                                        "end 2"}),
              harness.Trace())
        << threads << " threads";
  }
}

// Cancelled on a pool: what arrives is a beginning of the full result, in
// order, and END counts exactly what arrived.
TEST(SearchWalk, CancelOnAPoolDeliversAPrefixOfTheResult) {
  // First a full single-thread run gives the complete ordered hit list to compare against.
  auto doc = LargeDocument(30, 800);
  std::vector<void*> full;
  {
    SearchHarness harness;
    SearchWalk walk(&harness.Bridge(), harness.Dialog());
    walk.SetThreadCount(1);
    AddAll(walk, doc, false);
    RunWalk(harness, walk, Testers({}));
    full = harness.Hits();
  }
  SearchHarness harness;
  std::atomic<bool> cancel{false};
  std::atomic<int> tests{0};
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  walk.SetThreadCount(8);
  walk.SetCancelCheck([&] { return cancel.load(); });
  AddAll(walk, doc, false);
  LetterTester::Script script;
  script.tests = &tests;
  script.cancel = &cancel;
  // Cancels after 5000 tests counted across all eight threads.
  script.cancelAt = 5000;
  EXPECT_EQ(SearchOutcome::kCancelled, RunWalk(harness, walk, Testers(script)));
  std::vector<void*> got = harness.Hits();
  ASSERT_LT(got.size(), full.size());
  // The pool's hits must be an exact prefix of the full list, not any subset of it.
  EXPECT_TRUE(std::equal(got.begin(), got.end(), full.begin()));
  EXPECT_EQ("end " + std::to_string(got.size()), harness.Trace().back());
  EXPECT_EQ(got.size(), walk.HitCount());
}

TEST(SearchWalk, ATesterThatCannotBeMadeFailsBeforeAnythingIsSent) {
  for (unsigned threads : {1u, 8u}) {
    SearchHarness harness;
    auto doc = SmallDocument();
    SearchWalk walk(&harness.Bridge(), harness.Dialog());
    walk.SetThreadCount(threads);
    AddAll(walk, doc, true);
    int made = 0;
    auto testers = [&]() -> std::unique_ptr<hdx::SearchTester> {
      // The second tester the factory makes is null. A single-thread walk completes, so it asks
      // for only one tester; a pool fails before sending any event.
      if (++made == 2) return nullptr;
      return std::make_unique<LetterTester>(LetterTester::Script{});
    };
    EXPECT_EQ(threads == 1 ? SearchOutcome::kCompleted : SearchOutcome::kFailed, RunWalk(harness, walk, testers));
    if (threads > 1) {
      EXPECT_TRUE(harness.events.empty());
    }
  }
}

TEST(SearchWalk, APoolThreadThatThrowsFailsTheWalkButNotTheProcess) {
  SearchHarness harness;
  auto doc = LargeDocument(20, 300);
  std::atomic<int> tests{0};
  SearchWalk walk(&harness.Bridge(), harness.Dialog());
  walk.SetThreadCount(4);
  AddAll(walk, doc, false);
  LetterTester::Script script;
  script.tests = &tests;
  // The exception is thrown on whichever pool thread reaches test 1500. The walk still sends BEGIN
  // and END, and END counts only the hits that were delivered.
  script.throwAt = 1500;
  EXPECT_EQ(SearchOutcome::kFailed, RunWalk(harness, walk, Testers(script)));
  ASSERT_FALSE(harness.events.empty());
  EXPECT_EQ(SearchEvent::Begin, harness.events.front().kind);
  EXPECT_EQ(SearchEvent::End, harness.events.back().kind);
  EXPECT_EQ(harness.Hits().size(), harness.events.back().wParam);
}

// Earlier hits: each tested as it is, nulls never hits, order kept across
// the slices the pool shares out.
TEST(SearchWalk, ListsOfEarlierHitsKeepTheirOrder) {
  auto catalog = MakeCatalog(L"Vol", {});
  std::vector<hdx::CatalogItemPtr> owned;
  std::vector<hdx::CatalogItem*> items;
  std::vector<void*> expected;
  for (int i = 0; i < 9000; ++i) {
    auto item = std::make_shared<hdx::CatalogItem>();
    item->SetName((i % 4 ? L"a" : L"x") + std::to_wstring(i));
    owned.push_back(item);
    // Every 1000th entry (i % 1000 == 999) is null. Those indices are all odd, so none of them
    // would have been an x name anyway.
    items.push_back(i % 1000 == 999 ? nullptr : item.get());
    if (i % 4 == 0 && i % 1000 != 999) expected.push_back(item.get());
  }
  auto doc = SmallDocument();
  // Vol3x is listed twice around a null entry and Vol1. Only Vol3x contains x, so the duplicate
  // yields two hits, in list order.
  std::vector<hdx::Catalog*> catalogs = {doc[2].get(), nullptr, doc[0].get(), doc[2].get()};
  for (unsigned threads : {1u, 8u}) {
    {
      SearchHarness harness;
      SearchWalk walk(&harness.Bridge(), harness.Dialog());
      walk.SetThreadCount(threads);
      walk.SetNarrowing(true);
      walk.AddItems(items);
      EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers({})));
      EXPECT_EQ(expected, harness.Hits()) << threads;
      // The items list runs with narrowing on, which shows as the 1 in BEGIN.
      EXPECT_EQ(1u, harness.events.front().wParam);
    }
    {
      SearchHarness harness;
      SearchWalk walk(&harness.Bridge(), harness.Dialog());
      walk.SetThreadCount(threads);
      walk.SetTarget(SearchTarget::kCatalogs);
      walk.AddCatalogs(catalogs);
      EXPECT_EQ(SearchOutcome::kCompleted, RunWalk(harness, walk, Testers({})));
      EXPECT_EQ((std::vector<void*>{doc[2].get(), doc[2].get()}), harness.Hits()) << threads;
    }
  }
}

}  // namespace
}  // namespace hdxtest
