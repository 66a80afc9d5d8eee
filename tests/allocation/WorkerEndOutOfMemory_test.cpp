// Memory gone for good on the workers' threads: from some allocation on,
// every one fails, so a worker's report of its own failure finds none
// either and its final message may never be posted. The side that waits
// for the worker (the tools' loop over the headless bridge) still sees its
// end, and the open or save ends as out of memory. The failing allocation
// is taken in turn from the first to past the last; a wait that never ends
// is ended by the test runner's limit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/DocumentFileService.h"
#include "allocation/AllocationSeam.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "support/HeadlessDocument.h"
#include "support/temp_dir.h"
#include "util/NoMemoryText.h"

namespace {

using hdxtest::TempDir;

class WorkerEndOutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 40; ++i) {
      auto item = std::make_shared<hdx::CatalogItem>();
      item->SetName(L"item-" + std::to_wstring(i));
      m_catalog->m_root->AddChild(item, static_cast<uint32_t>(i + 1));
    }
    m_catalog->m_name = L"Disk";
    m_doc.AddCatalog(m_catalog);
    m_path = m_dir.WFile("doc.hdxc");
    ASSERT_TRUE(hdx::SaveDocumentFile(m_doc, m_path, nullptr));
  }

  TempDir m_dir;
  fqx::HeadlessBridge m_bridge{fqx::HeadlessBridge::Recording::kNone};
  hdxtool::HeadlessDocumentFile m_dialogs{m_bridge};
  HDXDoc m_doc;
  hdx::CatalogPtr m_catalog = m_doc.CreateCatalog();
  std::wstring m_path;
};

TEST_F(WorkerEndOutOfMemory, AnOpenOrASaveEndsAsOutOfMemory) {
  struct Case {
    const char* name;
    std::function<bool(std::wstring*)> run;
  };
  const Case cases[] = {
      {"open",
       [&](std::wstring* why) {
         HDXDoc loaded;
         return hdx::OpenDocumentFile(loaded, m_path, why);
       }},
      {"save", [&](std::wstring* why) { return hdx::SaveDocumentFile(m_doc, m_path, why); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int told = 0;
    for (uint64_t failAt = 1;; ++failAt) {
      SCOPED_TRACE("allocation " + std::to_string(failAt));
      std::wstring why;
      why.reserve(256);
      hdxtest::ArmOtherThreadsFailureFrom(failAt);
      const bool ok = c.run(&why);
      const bool failed = hdxtest::DisarmOtherThreadsFailure();
      if (!ok) {
        ++told;
        EXPECT_TRUE(failed);
        EXPECT_NE(std::wstring::npos, why.find(hdx::kNoMemoryText)) << why;
      }
      if (!failed || HasFailure()) break;
    }
    EXPECT_GT(told, 0);
  }
}

}  // namespace
