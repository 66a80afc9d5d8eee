// The query search's worker on the headless bridge: what reaches the panels
// and the dialog, in which order, and what a refused text or a cancel does.
#include "Search/QuerySearchThread.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Catalog/CatalogCategory.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Search/SearchHarness.h"
#include "Search/SearchWalk.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "support/fake_clock.h"

namespace {

using hdxtest::MakeCatalog;
using hdxtest::SearchEvent;
using hdxtest::SearchHarness;
using Lines = std::vector<std::string>;

// Each test starts from two catalogs. The regex library is loaded because the REGEXP operator
// needs it.
class QuerySearchThread : public testing::Test {
 protected:
  QuerySearchThread() {
    EXPECT_TRUE(libfqx_onig::LoadOniguruma());
    doc.m_catalogs.push_back(MakeCatalog(L"Vol1", {L"photos/a.jpg", L"photos/b.png", L"docs/c.jpg"}));
    doc.m_catalogs.push_back(MakeCatalog(L"Vol2", {L"music.zip|/d.jpg", L"e.txt"}));
  }

  // Runs `text` on `threads` threads; the journal as lines. The clock
  // stands still, so no timed hit count lands in it.
  Lines Run(const std::wstring& text, unsigned threads = 1) {
    hdxtest::FakeClock clock;
    SearchHarness harness;
    CQuerySearchThread worker(harness.Bridge(), harness.Dialog());
    worker.m_document = &doc;
    worker.SetThreadCount(threads);
    worker.SetClock(&clock);
    // The text must be accepted; otherwise the status code's name is shown.
    EXPECT_TRUE(PrepareQuerySearch(text, worker)) << QueryCodeName(worker.Status().code);
    harness.Run(worker);
    // Left empty unless `catalogs` is set. In that case each hit pointer is read as a Catalog and
    // its name is narrowed one character at a time, which keeps ASCII names intact.
    std::function<std::string(void*)> name;
    if (catalogs)
      name = [](void* hit) {
        std::wstring text = static_cast<hdx::Catalog*>(hit)->m_name;
        return std::string(text.begin(), text.end());
      };
    return harness.Trace(name);
  }

  HDXDoc doc;
  // A test must set this before calling Run when its query reports catalogs rather than items.
  bool catalogs = false;
};

// Hits arrive in tree order: Vol1 in the order its items were given, then Vol2, whose archive
// member "music.zip|/d.jpg" is shown as "music.zip/d.jpg".
TEST_F(QuerySearchThread, ItemHitsInTreeOrderThenEndAndDone) {
  EXPECT_EQ((Lines{"begin 0 0", "hit photos/a.jpg", "hit docs/c.jpg", "hit music.zip/d.jpg", "end 3", "done"}),
            Run(L"$.Name LIKE *.jpg"));
  EXPECT_EQ(L"$.Name LIKE *.jpg", GetSys().lastQueryText);
}

TEST_F(QuerySearchThread, CatalogQueriesReportCatalogs) {
  catalogs = true;
  EXPECT_EQ((Lines{"begin 0 1", "hit Vol2", "end 1", "done"}), Run(L"CATALOG $.Name = Vol2"));
  // Here the size test selects no catalog, yet the run still ends normally with a count of 0.
  EXPECT_EQ((Lines{"begin 0 1", "end 0", "done"}), Run(L"CATALOG $.Size >= 0"));
}

TEST_F(QuerySearchThread, NoHitsStillEndsNormally) {
  EXPECT_EQ((Lines{"begin 0 0", "end 0", "done"}), Run(L"$.Name = nothing"));
}

TEST_F(QuerySearchThread, LineBreaksReadAsBlanksAndTheTextIsKeptWithThem) {
  // The "\r\n" and "\n" act as blanks, so this is "b.png OR e.txt" and finds one item in each
  // volume.
  EXPECT_EQ((Lines{"begin 0 0", "hit photos/b.png", "hit e.txt", "end 2", "done"}),
            Run(L"$.Name = b.png\r\nOR\n$.Name = e.txt"));
  EXPECT_EQ(L"$.Name = b.png\r\nOR\n$.Name = e.txt", GetSys().lastQueryText);
}

TEST_F(QuerySearchThread, ARefusedTextIsNeverRunAsMatchAll) {
  SearchHarness harness;
  CQuerySearchThread worker(harness.Bridge(), harness.Dialog());
  worker.m_document = &doc;
  EXPECT_FALSE(PrepareQuerySearch(L"$.Name = a )", worker));
  // The stray ")" has no group to close, so the text is refused with this code.
  EXPECT_EQ(QueryCode::UnopenedGroup, worker.Status().code);
  // Kept, so the query dialog offers it again for mending.
  EXPECT_EQ(L"$.Name = a )", GetSys().lastQueryText);
  // Started anyway, it tells the dialog of the failure and the panels
  // nothing.
  harness.Run(worker);
  EXPECT_EQ((Lines{"failed"}), harness.Trace());
}

// Cancelled when the first batch of hits arrives: hits wait for a full
// batch when nothing else sends them, so there are more than one.
TEST_F(QuerySearchThread, ACancelKeepsTheHitsDeliveredAndStops) {
  std::vector<std::wstring> names;
  // Each extra catalog holds half a batch plus one .jpg, so no single catalog fills a batch, but
  // hits from the catalogs together do.
  for (size_t i = 0; i < hdx::kMaxHitBatch / 2 + 1; ++i) names.push_back(std::to_wstring(i) + L".jpg");
  for (int i = 0; i < 3; ++i) doc.m_catalogs.push_back(MakeCatalog(L"More" + std::to_wstring(i), names));
  // The three .jpg files of the fixture catalogs plus those of the three extra catalogs.
  const size_t all = 3 + 3 * names.size();
  SearchHarness harness;
  CQuerySearchThread worker(harness.Bridge(), harness.Dialog());
  worker.m_document = &doc;
  ASSERT_TRUE(PrepareQuerySearch(L"$.Name LIKE *.jpg", worker));
  harness.onHits = [&] { worker.RequestCancel(); };
  harness.Run(worker);
  Lines trace = harness.Trace();
  ASSERT_GE(trace.size(), 4u);
  EXPECT_EQ("begin 0 0", trace.front());
  EXPECT_EQ("failed", trace.back());
  size_t delivered = harness.Hits().size();
  EXPECT_GT(delivered, 0u);
  EXPECT_LT(delivered, all);
  // The count reported at the end equals what was delivered before the cancel, and "failed"
  // follows it.
  EXPECT_EQ("end " + std::to_string(delivered), trace[trace.size() - 2]);
  EXPECT_EQ(delivered, worker.HitCount());
}

TEST_F(QuerySearchThread, SameHitsAndOrderOnOneAndEightThreads) {
  for (int i = 0; i < 40; ++i)
    doc.m_catalogs.push_back(
        MakeCatalog(L"Disc" + std::to_wstring(i), {L"a/" + std::to_wstring(i) + L".jpg", L"b/x.JPG", L"c.txt"}));
  // After C++ unescaping and the scanner's escape, the regex reads ^[0-9]+\., which matches names
  // like "7.jpg".
  const wchar_t* const kQueries[] = {L"$.Name LIKE *.jpg", L"$.Path FIND b/ OR $.Name REGEXP \"^[0-9]+\\\\.\"",
                                     L"$.Type = Dir"};
  for (const wchar_t* query : kQueries) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(query)));
    Lines one = Run(query, 1);
    EXPECT_GT(one.size(), 10u);
    // Eight threads must give the same lines, in the same order, as one thread does.
    EXPECT_EQ(one, Run(query, 8));
  }
}

TEST_F(QuerySearchThread, CategoryPathsComeFromTheWorkersDocument) {
  auto travel = hdx::MakeCategory(3);
  travel->m_name = L"Travel";
  doc.GetRootCategory()->AddChild(travel);
  // Only Vol2 is filed under the Travel category, so it is the one hit.
  doc.m_catalogs[1]->m_categoryId = 3;
  catalogs = true;
  EXPECT_EQ((Lines{"begin 0 1", "hit Vol2", "end 1", "done"}), Run(L"CATALOG $.Category = Travel"));
}

TEST_F(QuerySearchThread, WithoutADocumentNothingIsFound) {
  SearchHarness harness;
  CQuerySearchThread worker(harness.Bridge(), harness.Dialog());
  // An empty text is accepted, but with no document the run finds nothing and still ends with
  // "done".
  ASSERT_TRUE(PrepareQuerySearch(L"", worker));
  harness.Run(worker);
  EXPECT_EQ((Lines{"begin 0 0", "end 0", "done"}), harness.Trace());
}

}  // namespace
