// Running out of memory while a document is opened: an allocation that
// fails on the loading threads (the reader, the inflation's helper and its zlib) or on
// the opening thread itself (the workers' start included) ends the open as
// out of memory, "PATH" and "メモリが足りません", never as a file that
// cannot be read. The failing allocation is taken in turn from the first
// to past the last.
#include <gtest/gtest.h>

#include <memory>
#include <new>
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

class LoadOutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    m_path = m_dir.WFile("doc.hdxc");
    HDXDoc doc;
    for (const wchar_t* name : {L"First", L"Second"}) {
      hdx::CatalogPtr catalog = doc.CreateCatalog();
      catalog->m_name = name;
      for (int i = 0; i < 4; ++i) {
        auto item = std::make_shared<hdx::CatalogItem>();
        item->SetName(std::wstring(name) + L"-" + std::to_wstring(i));
        item->SetComment(L"comment " + std::to_wstring(i));
        catalog->m_root->AddChild(item, static_cast<uint32_t>(i + 1));
      }
      doc.AddCatalog(catalog);
    }
    ASSERT_TRUE(hdx::SaveDocumentFile(doc, m_path, nullptr));
    m_outOfMemory = m_path + L"\n" + hdx::kNoMemoryText;
  }

  TempDir m_dir;
  fqx::HeadlessBridge m_bridge;
  hdxtool::HeadlessDocumentFile m_dialogs{m_bridge};
  std::wstring m_path;
  std::wstring m_outOfMemory;
};

TEST_F(LoadOutOfMemory, AFailedAllocationOnALoadingThreadIsToldAsMemoryNotAsTheFile) {
  int failedOpens = 0;
  for (uint64_t failAt = 1;; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    HDXDoc loaded;
    std::wstring why;
    hdxtest::ArmOtherThreadsFailure(failAt);
    const bool ok = hdx::OpenDocumentFile(loaded, m_path, &why);
    const bool failed = hdxtest::DisarmOtherThreadsFailure();
    if (ok) {
      EXPECT_EQ(2u, loaded.m_catalogs.size());
    } else {
      ++failedOpens;
      EXPECT_TRUE(failed);
      EXPECT_EQ(m_outOfMemory, why);
    }
    if (!failed || HasFailure()) break;  // past the last allocation, or told once
  }
  EXPECT_GT(failedOpens, 10);
}

// On the opening thread one allocation fails, and the next ones may be
// met again: the one that starts a worker, a buffer of the header's read.
// What cannot end as a told failure comes out as std::bad_alloc, which
// the tools and the window's last net tell as memory.
TEST_F(LoadOutOfMemory, AFailedAllocationOnTheOpeningThreadIsToldAsMemoryNotAsTheFile) {
  int toldOpens = 0;
  for (uint64_t failAt = 1;; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    auto loaded = std::make_unique<HDXDoc>();
    std::wstring why;
    why.reserve(m_outOfMemory.size());
    bool ok = false, thrown = false;
    hdxtest::ArmOneAllocationFailure(failAt);
    try {
      ok = hdx::OpenDocumentFile(*loaded, m_path, &why);
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    const bool failed = hdxtest::AllocationFailed();
    hdxtest::DisarmAllocationFailure();
    if (ok) {
      EXPECT_EQ(2u, loaded->m_catalogs.size());
    } else if (!thrown) {
      ++toldOpens;
      EXPECT_TRUE(failed);
      EXPECT_EQ(m_outOfMemory, why);
    }
    if (!failed || HasFailure()) break;
  }
  EXPECT_GT(toldOpens, 0);
}

}  // namespace
