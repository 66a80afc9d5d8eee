// Running out of memory in the tools' search: an allocation that fails on
// the worker or its pool threads, or where the tool keeps the hits, ends
// the search as out of memory (or, where fewer threads will do, as a whole
// search), never the process, never a hang, and never with a part of the
// hits told as all of them. The failing allocation is taken in turn from
// the first to past the last.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Main/SearchSettingsIni.h"
#include "Search/QuerySearchThread.h"
#include "Search/SearchHarness.h"
#include "Search/SearchRequest.h"
#include "Search/SearchThread.h"
#include "allocation/AllocationSeam.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "support/HeadlessSearch.h"

namespace {

// Where the allocation fails.
enum class Failing { kWorkerThreads, kToolThread };

struct Outcome {
  bool done = false;
  bool outOfMemory = false;
  bool failed = false;  // the armed allocation came
  std::vector<void*> hits;
};

class SearchOutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(libfqx_onig::LoadOniguruma());
    for (int c = 0; c < 3; ++c) {
      std::vector<std::wstring> paths;
      for (int i = 0; i < 300; ++i)
        paths.push_back(L"f" + std::to_wstring(i % 5) + (i % 7 == 0 ? L"/z.zip|/" : L"/") + L"trip" +
                        std::to_wstring(i) + L".jpg");
      doc.m_catalogs.push_back(hdxtest::MakeCatalog(L"Disk " + std::to_wstring(c), paths));
    }
  }
  void TearDown() override { libfqx_onig::UnloadOniguruma(); }

  // One search of "trip" by the keyword worker, or of names "trip*" by the
  // query worker,
  // on `threads` threads, with the `failAt`-th allocation failing (0: none).
  Outcome Run(bool query, unsigned threads, Failing failing, uint64_t failAt) {
    Outcome out;
    hdxtool::HeadlessSearch search;
    SearchRequest request;
    request.m_document = &doc;
    SearchSettings settings;
    SetStartSearchSettings(settings);
    settings.m_text = L"trip";
    EXPECT_TRUE(CreateFinder(request, settings));
    CSearchThread keyword(search.Bridge(), search.Dialog());
    keyword.SetRequest(request);
    keyword.SetThreadCount(threads);
    CQuerySearchThread byQuery(search.Bridge(), search.Dialog());
    byQuery.m_document = &doc;
    EXPECT_TRUE(byQuery.SetQuery(L"$.Name LIKE trip*"));
    byQuery.SetThreadCount(threads);
    fqx::FqxMfcThread& worker = query ? static_cast<fqx::FqxMfcThread&>(byQuery) : keyword;

    if (failAt != 0 && failing == Failing::kWorkerThreads) hdxtest::ArmOtherThreadsFailure(failAt);
    if (failAt != 0 && failing == Failing::kToolThread) hdxtest::ArmAllocationFailure(failAt);
    out.done = search.Run(worker);
    if (failAt != 0 && failing == Failing::kWorkerThreads) out.failed = hdxtest::DisarmOtherThreadsFailure();
    if (failAt != 0 && failing == Failing::kToolThread) {
      out.failed = hdxtest::AllocationFailed();
      hdxtest::DisarmAllocationFailure();
    }
    out.outOfMemory = search.OutOfMemory() || (query ? byQuery.OutOfMemory() : keyword.OutOfMemory());
    out.hits = search.hits;
    return out;
  }

  HDXDoc doc;
};

TEST_F(SearchOutOfMemory, AFailedAllocationEndsTheSearchAsOutOfMemoryOrWhole) {
  const struct {
    const char* name;
    bool query;
    unsigned threads;
    Failing failing;
  } cases[] = {
      {"keyword, one thread, on the worker", false, 1, Failing::kWorkerThreads},
      {"keyword, a pool, on its threads", false, 4, Failing::kWorkerThreads},
      {"keyword, one thread, keeping the hits", false, 1, Failing::kToolThread},
      {"keyword, a pool, keeping the hits", false, 4, Failing::kToolThread},
      {"query, one thread, on the worker", true, 1, Failing::kWorkerThreads},
      {"query, a pool, on its threads", true, 4, Failing::kWorkerThreads},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome whole = Run(c.query, c.threads, c.failing, 0);
    ASSERT_TRUE(whole.done);
    ASSERT_EQ(whole.hits.size(), 900u);
    int outOfMemory = 0;
    for (uint64_t failAt = 1;; ++failAt) {
      SCOPED_TRACE("allocation " + std::to_string(failAt));
      const Outcome got = Run(c.query, c.threads, c.failing, failAt);
      if (got.done) {
        EXPECT_FALSE(got.outOfMemory);
        EXPECT_EQ(whole.hits, got.hits);
      } else {
        ++outOfMemory;
        EXPECT_TRUE(got.failed);
        EXPECT_TRUE(got.outOfMemory);
      }
      if (!got.failed || HasFailure()) break;  // past the last allocation, or told once
    }
    EXPECT_GT(outOfMemory, 0);
  }
}

}  // namespace
