// The program lets a large replaced document go on a worker; its exit waits
// for that worker, so nothing it frees outlives the program's end.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "App/FrameCommandIds.h"
#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "e2e/support/E2ETest.h"

namespace {

// Makes the worker slower than the rest of the exit, so an exit that did
// not wait would end before the items are freed.
class SlowToFree : public hdx::CatalogExtension {
 public:
  ~SlowToFree() override { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
};

class ProgramExit : public e2e::E2ETest {};

TEST_F(ProgramExit, WaitsForTheDocumentAFileNewLetGo) {
  StartFresh();
  ASSERT_TRUE(Running());
  ASSERT_NE(nullptr, g_pCurrentDoc);
  std::weak_ptr<hdx::CatalogItem> lastItem;
  {
    hdx::CatalogPtr catalog = g_pCurrentDoc->CreateCatalog();
    catalog->m_name = L"Large";
    catalog->AddExtension(std::make_shared<SlowToFree>());  // freed before the items
    for (int d = 0; d < 500; ++d) {
      auto folder = std::make_shared<hdx::CatalogFolder>();
      folder->SetName(L"DIR_" + std::to_wstring(d));
      catalog->m_root->AddChild(folder, catalog->NewItemId());
      for (int n = 0; n < 200; ++n) {
        auto item = std::make_shared<hdx::CatalogItem>();
        item->SetName(L"FILE_" + std::to_wstring(n));
        folder->AddChild(item, catalog->NewItemId());
        lastItem = item;
      }
    }
    g_pCurrentDoc->AddCatalog(catalog);
  }
  g_pCurrentDoc->SetModifiedFlag(false);
  Command(hdx::ID_FILE_NEW);
  EXPECT_TRUE(g_pCurrentDoc->m_catalogs.empty());
  Quit();
  EXPECT_TRUE(lastItem.expired());
}

}  // namespace
