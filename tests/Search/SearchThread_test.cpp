// The keyword search's and the narrowing search's workers on the headless
// bridge: what reaches the panels and the dialog, filters, targets, cancel,
// one thread against a pool; and what a finished search leaves behind.
#include "Search/SearchThread.h"

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"
#include "Main/ColumnDefinitionTable.h"
#include "Main/HDXSys.h"
#include "Main/PanelRegistry.h"
#include "Main/SearchSettingsIni.h"
#include "Search/NarrowSearchThread.h"
#include "Search/SearchRequest.h"
#include "SearchHarness.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "platform/codepage.h"
#include "support/HeadlessSearch.h"
#include "support/fake_clock.h"
#include "util/MRUStringList.h"

namespace hdxtest {
namespace {

// Fixture for the keyword search worker. It loads Oniguruma for regex mode and builds three
// catalogs: Vol1 filed under Photos and tagged "Music 2010", Vol2 filed under category 0 and
// tagged "music", and Vol3 trip filed under Photos with no tag. Each test changes settings and
// then searches.
class SearchWorkers : public testing::Test {
 protected:
  void SetUp() override {
    // The regex test below needs the library loaded, and TearDown unloads it after every test.
    ASSERT_TRUE(libfqx_onig::LoadOniguruma());
    SetStartSearchSettings(settings);
    // Category 1 "Photos" below the root; catalogs in list order.
    photos = doc.NewCategory();
    photos->m_name = L"Photos";
    doc.GetRootCategory()->AddChild(photos);
    Add(MakeCatalog(L"Vol1", {L"trip.jpg", L"docs/", L"docs/trip.txt", L"a.zip|/trip2.jpg"}), photos->m_id, L"Music 2010");
    Add(MakeCatalog(L"Vol2", {L"trip.mp3"}), 0, L"music");
    Add(MakeCatalog(L"Vol3 trip", {L"other.jpg", L"sub/trip 3.jpg"}), photos->m_id, L"");
  }
  void TearDown() override { libfqx_onig::UnloadOniguruma(); }

  void Add(hdx::CatalogPtr catalog, uint32_t category, const wchar_t* tag) {
    catalog->m_categoryId = category;
    catalog->m_tag = tag;
    doc.m_catalogs.push_back(catalog);
  }

  // Runs a keyword search of `text` with `settings` as they are. The clock
  // stands still: the throttled hit count, sent when a second has passed,
  // never lands in the trace at a place the machine's speed chooses.
  std::vector<std::string> Search(const std::wstring& text, unsigned threads = 1,
                                  hdx::CatalogCategoryPtr category = nullptr) {
    // Each call builds its own request, harness and worker, so searches within one test share no
    // journal.
    settings.m_text = text;
    SearchRequest request;
    request.m_document = &doc;
    request.m_category = std::move(category);
    EXPECT_TRUE(CreateFinder(request, settings)) << platform::EncodeOsName(text);
    FakeClock clock;
    SearchHarness harness;
    CSearchThread worker(harness.Bridge(), harness.Dialog());
    // The dialog's name reply reads the catalog the worker is on at the moment the message is
    // handled.
    harness.catalogName = [&] { return worker.CatalogName(); };
    worker.SetRequest(request);
    worker.SetThreadCount(threads);
    worker.SetClock(&clock);
    harness.Run(worker);
    // The worker's hit count must equal the hits that actually reached the panel.
    EXPECT_EQ(harness.Hits().size(), worker.HitCount());
    // When catalogs are the target, hits are Catalog pointers, so they are named by the catalog
    // name instead of a path.
    return harness.Trace(settings.m_options.m_switches[SearchOptions::kTargetCatalogs] ? CatalogName : nullptr);
  }

  static std::string CatalogName(void* hit) {
    return platform::EncodeOsName(static_cast<hdx::Catalog*>(hit)->m_name);
  }

  HDXDoc doc;
  hdx::CatalogCategoryPtr photos;
  SearchSettings settings;
};

// The tools' search keeps the hits it prints, and none of the messages
// that brought them.
TEST_F(SearchWorkers, AToolsSearchKeepsNoDeliveredMessage) {
  std::vector<std::wstring> paths;
  // 3000 matching names make far more messages than one batch can carry, so many deliveries pass
  // through the bridge.
  for (int i = 0; i < 3000; ++i) paths.push_back(L"many/trip" + std::to_wstring(i) + L".jpg");
  Add(MakeCatalog(L"Many", paths), 0, L"");
  settings.m_text = L"trip";
  SearchRequest request;
  request.m_document = &doc;
  ASSERT_TRUE(CreateFinder(request, settings));
  hdxtool::HeadlessSearch search;
  CSearchThread worker(search.Bridge(), search.Dialog());
  worker.SetRequest(request);
  ASSERT_TRUE(search.Run(worker));
  EXPECT_EQ(worker.HitCount(), search.hits.size());
  // The 3000 new items plus the fixture's own trip hits make the count exceed 3000.
  EXPECT_GT(search.hits.size(), 3000u);
  // The bridge must hold no record of any message after the run.
  EXPECT_TRUE(static_cast<fqx::HeadlessBridge&>(search.Bridge()).Records().empty());
}

TEST_F(SearchWorkers, MessagesGoInOrderAndDoneIsPostedLast) {
  // Worked trace: each catalog is named before its hits, and hits follow walk order. The five hits
  // counted by end are trip.jpg, docs/trip.txt, a.zip/trip2.jpg, trip.mp3 and sub/trip 3.jpg.
  // Neither the folder docs nor other.jpg matches, and the catalog name Vol3 trip is no item hit.
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "hit trip.jpg", "hit docs/trip.txt", "hit a.zip/trip2.jpg",
                                      "name Vol2", "hit trip.mp3", "name Vol3 trip", "hit sub/trip 3.jpg", "end 5",
                                      "done"}),
            Search(L"trip"));
}

TEST_F(SearchWorkers, ZeroHitsStillBeginEndAndDone) {
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "name Vol2", "name Vol3 trip", "end 0", "done"}),
            Search(L"nothing-like-this"));
  doc.m_catalogs.clear();
  // With no catalogs there are no name lines, but begin, end and done still come.
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "end 0", "done"}), Search(L"trip"));
}

// Catalogs without a tag in common are skipped but still named; tags are
// compared without regard to case.
TEST_F(SearchWorkers, TheTagFilterSkipsCatalogsButNamesThem) {
  // Vol1's tag word "Music" and Vol2's "music" both meet MUSIC. The untagged Vol3 trip is still
  // named but not walked, so its hit goes and end counts 4.
  settings.m_tag = L"MUSIC";
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "hit trip.jpg", "hit docs/trip.txt",
                                      "hit a.zip/trip2.jpg", "name Vol2", "hit trip.mp3", "name Vol3 trip", "end 4",
                                      "done"}),
            Search(L"trip"));
}

// A category takes the catalogs filed directly under it; catalogs of other
// categories are not even named.
TEST_F(SearchWorkers, ACategoryTakesItsOwnCatalogs) {
  // Vol2 is filed under category 0, not Photos, so it gets no name line.
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "hit trip.jpg", "hit docs/trip.txt",
                                      "hit a.zip/trip2.jpg", "name Vol3 trip", "hit sub/trip 3.jpg", "end 4", "done"}),
            Search(L"trip", 1, photos));
  // The root category means every catalog.
  EXPECT_EQ(5u + 6, Search(L"trip", 1, doc.GetRootCategory()).size());
}

TEST_F(SearchWorkers, ArchivesAreEnteredOnlyWhenTheirItemsMayBeHits) {
  // With inside archives off, trip2.jpg is not found. With it back on but archives off, it is
  // still missing, so the archive is not entered either.
  settings.m_options.m_switches[SearchOptions::kInsideArchives] = 0;
  std::vector<std::string> trace = Search(L"trip");
  EXPECT_EQ(trace.end(), std::find(trace.begin(), trace.end(), "hit a.zip/trip2.jpg"));
  settings.m_options.m_switches[SearchOptions::kInsideArchives] = 1;
  settings.m_options.m_switches[SearchOptions::kArchives] = 0;
  trace = Search(L"trip");
  EXPECT_EQ(trace.end(), std::find(trace.begin(), trace.end(), "hit a.zip/trip2.jpg"));
  // With files off and archives on, docs is the only hit. The archive a.zip matches "a.zip" but is
  // then excluded by NOT zip, and the file docs/trip.txt is excluded by the files switch.
  settings.m_options.m_switches[SearchOptions::kFiles] = 0;
  settings.m_options.m_switches[SearchOptions::kArchives] = 1;
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "hit docs", "name Vol2", "name Vol3 trip", "end 1",
                                      "done"}),
            Search(L"docs OR a.zip NOT zip"));
}

TEST_F(SearchWorkers, TheCatalogTargetFindsCatalogs) {
  settings.m_options.m_switches[SearchOptions::kTargetCatalogs] = 1;
  // The begin line's second number becomes 1 for the catalog target, and only the name "Vol3 trip"
  // contains trip.
  EXPECT_EQ((std::vector<std::string>{"begin 0 1", "name Vol1", "name Vol2", "name Vol3 trip", "hit Vol3 trip",
                                      "end 1", "done"}),
            Search(L"trip"));
  settings.m_options.Column(COL_NAME) = 0;
  settings.m_options.Column(COL_TAG) = 1;
  // With only the tag column on, Vol1's "Music 2010" and Vol2's "music" each match one side of the
  // OR, and the untagged Vol3 trip does not.
  EXPECT_EQ((std::vector<std::string>{"begin 0 1", "name Vol1", "hit Vol1", "name Vol2", "hit Vol2",
                                      "name Vol3 trip", "end 2", "done"}),
            Search(L"music OR Music"));
}

// A larger document: the same messages on one thread and on eight, in
// every mode.
TEST_F(SearchWorkers, OneThreadAndEightGiveTheSameHitsInTheSameOrder) {
  // The fixture's catalogs are replaced by 24 catalogs of 400 items each. Items spread over nine
  // folders, every seventh goes into a z.zip archive, and every third is a .png. Because 37 and
  // 1000 share no factor, i * 37 % 1000 gives 400 different numbers.
  doc.m_catalogs.clear();
  for (int c = 0; c < 24; ++c) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < 400; ++i)
      paths.push_back(L"f" + std::to_wstring(i % 9) + (i % 7 == 0 ? L"/z.zip|/" : L"/") + L"IMG_" +
                      std::to_wstring(i * 37 % 1000) + (i % 3 ? L".jpg" : L".png"));
    doc.m_catalogs.push_back(MakeCatalog(L"Disk " + std::to_wstring(c), paths));
  }
  const struct {
    int32_t mode;
    const wchar_t* text;
  } searches[] = {
      {SearchSettings::kModePlain, L"IMG_1 jpg"},
      {SearchSettings::kModePlain, L"NOT 3"},
      {SearchSettings::kModeWildcard, L"img_?5*.JPG"},
      {SearchSettings::kModeRegex, L"\"_[0-9]{2}5\\\\.png$\""},
  };
  for (const auto& s : searches) {
    settings.m_mode = s.mode;
    const std::vector<std::string> one = Search(s.text, 1);
    const std::vector<std::string> eight = Search(s.text, 8);
    // Begin, end, done and 24 name lines make 27 lines, so any longer trace has at least one hit.
    EXPECT_GT(one.size(), 24u + 3) << platform::EncodeOsName(s.text);
    EXPECT_EQ(one, eight) << platform::EncodeOsName(s.text);
  }
}

// Cancelled when the second catalog is named: the hits delivered stay, the
// walk stops after that catalog, FAILED is posted last.
TEST_F(SearchWorkers, CancelKeepsWhatWasDeliveredAndPostsFailed) {
  settings.m_text = L"trip";
  SearchRequest request;
  request.m_document = &doc;
  ASSERT_TRUE(CreateFinder(request, settings));
  SearchHarness harness;
  CSearchThread worker(harness.Bridge(), harness.Dialog());
  harness.catalogName = [&] {
    // Cancel is requested while Vol2's name is being handled, and the trace expects no hit from
    // Vol2. End reports the 3 hits already delivered, and Failed takes the place of Done.
    if (worker.CatalogName() == L"Vol2") worker.RequestCancel();
    return worker.CatalogName();
  };
  worker.SetRequest(request);
  worker.SetThreadCount(1);
  harness.Run(worker);
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "name Vol1", "hit trip.jpg", "hit docs/trip.txt",
                                      "hit a.zip/trip2.jpg", "name Vol2", "end 3", "failed"}),
            harness.Trace());
}

TEST_F(SearchWorkers, CancelOnAPoolEndsWithWhatWasDelivered) {
  settings.m_text = L"trip";
  SearchRequest request;
  request.m_document = &doc;
  ASSERT_TRUE(CreateFinder(request, settings));
  SearchHarness harness;
  CSearchThread worker(harness.Bridge(), harness.Dialog());
  // On a pool, how many hits get out before the cancel takes effect varies. Only the last two
  // events and End's count, which must equal the hits delivered, are checked.
  harness.onHits = [&] { worker.RequestCancel(); };
  worker.SetRequest(request);
  worker.SetThreadCount(8);
  harness.Run(worker);
  ASSERT_GE(harness.events.size(), 4u);
  EXPECT_EQ(SearchEvent::Failed, harness.events.back().kind);
  EXPECT_EQ(SearchEvent::End, harness.events[harness.events.size() - 2].kind);
  EXPECT_EQ(harness.Hits().size(), harness.events[harness.events.size() - 2].wParam);
}

TEST_F(SearchWorkers, AWorkerWithoutDocumentOrFinderEndsEmpty) {
  SearchHarness harness;
  CSearchThread worker(harness.Bridge(), harness.Dialog());
  // Without SetRequest the worker has neither document nor finder, yet it still posts begin, end
  // and done.
  harness.Run(worker);
  EXPECT_EQ((std::vector<std::string>{"begin 0 0", "end 0", "done"}), harness.Trace());
}

// After a search that ran to its end: the last search takes the finder's
// text and switches as preparing left them (a regular expression stores
// ignore width off), the request's mode and tag; the category id stays;
// the panels hear of it; the text moves to the front of the history.
TEST_F(SearchWorkers, AFinishedSearchIsRemembered) {
  VantrelSys& sys = GetSys();
  // After the two Adds, the expected order shows "older" first. Recording the search moves the
  // regex text back to the front, with no duplicate.
  sys.searchHistory.SetCapacity(5);
  sys.searchHistory.Add(L"\\\\d+");
  sys.searchHistory.Add(L"older");
  sys.lastSearch.m_categoryId = 7;
  settings.m_mode = SearchSettings::kModeRegex;
  settings.m_text = L"\\\\d+";
  settings.m_tag = L"music";
  settings.m_categoryId = 3;
  SearchRequest request;
  ASSERT_TRUE(CreateFinder(request, settings));
  // The harness is created before RecordFinishedSearch so that its registered panel is there to
  // receive the settings message, with no run needed.
  SearchHarness harness;
  RecordFinishedSearch(request);
  EXPECT_EQ(L"\\\\d+", sys.lastSearch.m_text);
  EXPECT_EQ(SearchSettings::kModeRegex, sys.lastSearch.m_mode);
  EXPECT_EQ(0, sys.lastSearch.m_options.m_switches[SearchOptions::kIgnoreWidth]);
  EXPECT_EQ(1, sys.lastSearch.m_options.Column(COL_NAME));
  EXPECT_EQ(L"music", sys.lastSearch.m_tag);
  EXPECT_EQ(7u, sys.lastSearch.m_categoryId);
  EXPECT_EQ((std::vector<std::wstring>{L"\\\\d+", L"older"}), sys.searchHistory.Items());
  EXPECT_EQ((std::vector<std::string>{"settings"}), harness.Trace());
}

TEST_F(SearchWorkers, CreateFinderRefusesAndLeavesTheRequestAlone) {
  SearchRequest request;
  request.m_tag = L"kept";
  // Both refusals, an unbalanced quote and mode 5, must leave the request untouched, so the tag
  // stays "kept" and no finder is set.
  settings.m_text = L"ab\"cd\"";
  EXPECT_FALSE(CreateFinder(request, settings));
  settings.m_text = L"ok";
  settings.m_mode = 5;
  EXPECT_FALSE(CreateFinder(request, settings));
  EXPECT_EQ(nullptr, request.m_finder);
  EXPECT_EQ(L"kept", request.m_tag);
  settings.m_mode = SearchSettings::kModeWildcard;
  settings.m_tag = L"new";
  ASSERT_TRUE(CreateFinder(request, settings));
  // A successful call copies the mode, the tag and the text into the request.
  EXPECT_EQ(SearchSettings::kModeWildcard, request.m_mode);
  EXPECT_EQ(L"new", request.m_tag);
  EXPECT_EQ(L"ok", request.m_finder->m_text);
  EXPECT_STREQ(L"検索文字が不正です", kInvalidSearchTextMessage);
}

// Narrowing retests given items or catalogs instead of walking a document. In the expected traces
// its begin line starts with 1, and its second number is the target.
class NarrowSearch : public SearchWorkers {
 protected:
  // The finder is taken from CreateFinder, and the items, catalogs and target are set on the
  // worker directly.
  std::vector<std::string> Narrow(const std::wstring& text, int32_t target, std::vector<hdx::CatalogItem*> items,
                                  std::vector<hdx::Catalog*> catalogs, unsigned threads = 1) {
    settings.m_text = text;
    settings.m_options.m_switches[SearchOptions::kTargetCatalogs] = target;
    SearchRequest request;
    EXPECT_TRUE(CreateFinder(request, settings));
    SearchHarness harness;
    CNarrowSearchThread worker(harness.Bridge(), harness.Dialog());
    worker.m_finder = request.m_finder;
    worker.m_items = std::move(items);
    worker.m_catalogs = std::move(catalogs);
    worker.m_targetType = target;
    worker.SetThreadCount(threads);
    harness.Run(worker);
    return harness.Trace(target ? CatalogName : nullptr);
  }
  std::vector<hdx::CatalogItem*> AllItems() {
    std::vector<hdx::CatalogItem*> items;
    // Items whose m_id is zero are left out of the collected list.
    struct Collect : hdx::CatalogItemTraverser {
      std::vector<hdx::CatalogItem*>* out;
      void Visit(hdx::CatalogItem* item) override {
        if (item->m_id) out->push_back(item);
      }
    } collect;
    collect.out = &items;
    for (const auto& c : doc.m_catalogs) collect.Walk(c->m_root.get());
    return items;
  }
};

TEST_F(NarrowSearch, TestsTheEarlierHitsAgainAsANarrowing) {
  std::vector<hdx::CatalogItem*> items = AllItems();
  // A null entry is mixed into the list, and the expected trace shows that it produces no hit.
  items.insert(items.begin() + 2, nullptr);
  // Both words must match, so docs/trip.txt and trip.mp3 drop out and three hits remain.
  EXPECT_EQ((std::vector<std::string>{"begin 1 0", "hit trip.jpg", "hit a.zip/trip2.jpg", "hit sub/trip 3.jpg",
                                      "end 3", "done"}),
            Narrow(L"trip jpg", 0, items, {}));
}

TEST_F(NarrowSearch, NoMatchAmongAHundredItemsEndsEmpty) {
  auto catalog = MakeCatalog(L"Big", {});
  // These 100 items have no names, so zzz can match none of them. An empty list gives the same
  // trace.
  for (int i = 0; i < 100; ++i) catalog->m_root->AddChild(std::make_shared<hdx::CatalogItem>(), catalog->NewItemId());
  std::vector<hdx::CatalogItem*> items;
  for (const auto& child : catalog->m_root->Children()) items.push_back(child.get());
  EXPECT_EQ((std::vector<std::string>{"begin 1 0", "end 0", "done"}), Narrow(L"zzz", 0, items, {}));
  EXPECT_EQ((std::vector<std::string>{"begin 1 0", "end 0", "done"}), Narrow(L"zzz", 0, {}, {}));
}

TEST_F(NarrowSearch, CatalogsAreNarrowedAsCatalogs) {
  std::vector<hdx::Catalog*> catalogs;
  for (const auto& c : doc.m_catalogs) catalogs.push_back(c.get());
  // "Vol NOT trip" keeps Vol1 and Vol2, and eight threads keep the hits in list order.
  EXPECT_EQ((std::vector<std::string>{"begin 1 1", "hit Vol1", "hit Vol2", "end 2", "done"}),
            Narrow(L"Vol NOT trip", 1, {}, catalogs, 8));
}

TEST_F(NarrowSearch, WithoutAFinderNothingIsFound) {
  SearchHarness harness;
  CNarrowSearchThread worker(harness.Bridge(), harness.Dialog());
  worker.m_items = AllItems();
  harness.Run(worker);
  // With no finder, every item is passed over, but begin, end and done still come.
  EXPECT_EQ((std::vector<std::string>{"begin 1 0", "end 0", "done"}), harness.Trace());
}

TEST_F(NarrowSearch, CancelKeepsWhatWasDeliveredAndPostsFailed) {
  settings.m_text = L"trip";
  SearchRequest request;
  ASSERT_TRUE(CreateFinder(request, settings));
  auto catalog = MakeCatalog(L"Big", {});
  // 40000 hits are many times one batch. With the clock standing still, a batch goes out only when
  // full, so the first delivery already holds at least kMaxHitBatch hits.
  for (int i = 0; i < 40000; ++i) {
    auto item = std::make_shared<hdx::CatalogItem>();
    item->SetName(L"trip");
    catalog->m_root->AddChild(item, catalog->NewItemId());
  }
  SearchHarness harness;
  CNarrowSearchThread worker(harness.Bridge(), harness.Dialog());
  worker.m_finder = request.m_finder;
  for (const auto& child : catalog->m_root->Children()) worker.m_items.push_back(child.get());
  worker.SetThreadCount(1);
  // A clock that stands still: only a full batch goes out, however slow
  // the machine.
  hdxtest::FakeClock clock;
  worker.SetClock(&clock);
  // Cancelling on the first delivery stops the run well before all 40000 items are done, and End
  // counts exactly what was delivered.
  harness.onHits = [&] { worker.RequestCancel(); };
  harness.Run(worker);
  ASSERT_GE(harness.events.size(), 3u);
  EXPECT_EQ(SearchEvent::Failed, harness.events.back().kind);
  const SearchEvent& end = harness.events[harness.events.size() - 2];
  EXPECT_EQ(SearchEvent::End, end.kind);
  EXPECT_EQ(harness.Hits().size(), end.wParam);
  EXPECT_GE(end.wParam, hdx::kMaxHitBatch);
  EXPECT_LT(end.wParam, 40000u);
}

// The narrowing's settings take the finder's text and switches and the
// mode; the tag and the category go through unchanged.
TEST_F(NarrowSearch, AFinishedNarrowingReturnsItsSettings) {
  // A narrowing takes the finder's text and switches and the regex mode, and keeps the panel's tag
  // and category. Its text ends up as the only entry of the history.
  GetSys().searchHistory.SetCapacity(3);
  SearchSettings panel;
  SetStartSearchSettings(panel);
  panel.m_tag = L"music";
  panel.m_categoryId = 4;
  settings.m_mode = SearchSettings::kModeRegex;
  settings.m_text = L"jpg$";
  SearchRequest request;
  ASSERT_TRUE(CreateFinder(request, settings));
  RecordFinishedNarrowing(panel, *request.m_finder, SearchSettings::kModeRegex);
  EXPECT_EQ(L"jpg$", panel.m_text);
  EXPECT_EQ(SearchSettings::kModeRegex, panel.m_mode);
  EXPECT_EQ(0, panel.m_options.m_switches[SearchOptions::kIgnoreWidth]);
  EXPECT_EQ(L"music", panel.m_tag);
  EXPECT_EQ(4u, panel.m_categoryId);
  EXPECT_EQ((std::vector<std::wstring>{L"jpg$"}), GetSys().searchHistory.Items());
}

}  // namespace
}  // namespace hdxtest
