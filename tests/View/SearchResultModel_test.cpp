#include "View/SearchResultModel.h"

#include <gtest/gtest.h>

#include "Catalog/Catalog.h"
#include "Search/SearchHarness.h"

namespace {

using namespace hdx;

std::vector<void*> Pointers(const std::vector<CatalogItem*>& items) { return {items.begin(), items.end()}; }

// One catalog "Vol" with a folder, two files (2 KB and 5 bytes, one
// without its size bit) and an archive of 1 byte.
class SearchResultModelTest : public testing::Test {
 protected:
  void SetUp() override {
    catalog = hdxtest::MakeCatalog(L"Vol", {L"docs/", L"docs/a.txt", L"docs/b.txt", L"c.zip|"});
    for (const CatalogItemPtr& child : catalog->GetRootFolder()->Children()) {
      items.push_back(child.get());
      if (auto* folder = dynamic_cast<CatalogFolder*>(child.get()))
        for (const CatalogItemPtr& inner : folder->Children()) items.push_back(inner.get());
    }
    ASSERT_EQ(4u, items.size());
    for (CatalogItem* item : items) {
      item->m_size = item->m_kind == ITEM_KIND_FOLDER ? 1000000 : 1;
      item->m_properties |= ITEM_PROP_SIZE;
    }
    File(L"a.txt")->m_size = 2048;
    File(L"b.txt")->m_properties &= ~ITEM_PROP_SIZE;
  }
  CatalogItem* File(const std::wstring& name) {
    for (CatalogItem* item : items)
      if (item->GetName() == name) return item;
    return nullptr;
  }

  CatalogPtr catalog;
  std::vector<CatalogItem*> items;
  SearchResultModel model;
};

TEST_F(SearchResultModelTest, HitsBeforeAnySearchAreIgnoredAndTheTextsStayEmpty) {
  const std::vector<void*> hits = Pointers(items);
  model.AddHits(hits);
  EXPECT_EQ(PANEL_MODE_NONE, model.Mode());
  EXPECT_EQ(0u, model.Count());
  EXPECT_EQ(L"", model.HitText());
  EXPECT_EQ(L"", model.SizeText());
}

// Folders never count; a file without its size bit counts 0.
TEST_F(SearchResultModelTest, StatusTextsCountHitsAndSumFilesAndArchives) {
  ASSERT_TRUE(model.Begin(false, 0));
  EXPECT_EQ(L"Hit: 0", model.HitText());
  EXPECT_EQ(L"Size: 0 バイト(0)", model.SizeText());
  const std::vector<void*> hits = Pointers(items);
  model.AddHits(hits);
  EXPECT_EQ(PANEL_MODE_ITEMS, model.Mode());
  EXPECT_EQ(L"Hit: 4", model.HitText());
  EXPECT_EQ(L"Size: 2.00 KB(2,049)", model.SizeText());

  // Only folders: zero bytes.
  model.Begin(false, 0);
  void* folder = File(L"docs");
  model.AddHits({&folder, 1});
  EXPECT_EQ(L"Hit: 1", model.HitText());
  EXPECT_EQ(L"Size: 0 バイト(0)", model.SizeText());

  // Catalogs: the hit text alone.
  model.Begin(false, 1);
  void* vol = catalog.get();
  model.AddHits({&vol, 1});
  EXPECT_EQ(PANEL_MODE_CATALOGS, model.Mode());
  EXPECT_EQ(catalog.get(), model.CatalogAt(0));
  EXPECT_EQ(nullptr, model.ItemAt(0));
  EXPECT_EQ(L"Hit: 1", model.HitText());
  EXPECT_EQ(L"", model.SizeText());
  EXPECT_TRUE(model.CurrentItemHits().empty());  // exports see no catalogs
}

TEST_F(SearchResultModelTest, NarrowingKeepsThePreviousResultForOneStepBack) {
  model.Begin(false, 0);
  const std::vector<void*> hits = Pointers(items);
  model.AddHits(hits);
  model.Settings().m_text = L"first";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    model.KeepForNarrowing();
    model.Begin(true, 0);
    void* one = items[1];
    model.AddHits({&one, 1});
    model.Settings().m_text = L"narrowed";
    EXPECT_EQ(1u, model.Count());
    EXPECT_TRUE(model.CanRestore());
    EXPECT_TRUE(model.Restore());
    EXPECT_EQ(items, model.CurrentItemHits());
    EXPECT_EQ(L"first", model.Settings().m_text);
    EXPECT_EQ(L"Hit: 4", model.HitText());
    EXPECT_FALSE(model.CanRestore());
    EXPECT_FALSE(model.Restore());  // a second step back does nothing
    EXPECT_EQ(items, model.CurrentItemHits());
  }
  // A new search drops the previous result.
  model.KeepForNarrowing();
  model.Begin(false, 0);
  EXPECT_FALSE(model.CanRestore());
  // An unknown target keeps the mode.
  EXPECT_FALSE(model.Begin(false, 7));
  EXPECT_EQ(PANEL_MODE_ITEMS, model.Mode());
}

TEST_F(SearchResultModelTest, ClearDropsEveryListButKeepsModeAndSettings) {
  model.Begin(false, 0);
  const std::vector<void*> hits = Pointers(items);
  model.AddHits(hits);
  model.Settings().m_text = L"kept";
  model.KeepForNarrowing();
  model.Clear();
  EXPECT_EQ(0u, model.Count());
  EXPECT_FALSE(model.CanRestore());
  EXPECT_EQ(PANEL_MODE_ITEMS, model.Mode());
  EXPECT_EQ(L"kept", model.Settings().m_text);
  EXPECT_EQ(L"Hit: 0", model.HitText());
}

TEST_F(SearchResultModelTest, LongestTextsAreTheLongestByUtf16Length) {
  EXPECT_EQ((std::vector<std::wstring>{L"docs/a.txt", L"docs/b.txt"}), LongestColumnTexts(items, COL_PATH, 2));
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.zip"}), LongestColumnTexts(items, COL_NAME, 3));
  EXPECT_EQ((std::vector<std::wstring>{L"Vol"}), LongestColumnTexts(items, COL_CATALOG, 1));
  File(L"c.zip")->SetName(L"\U0001F600.zip");  // two units for one character
  EXPECT_EQ(L"\U0001F600.zip", LongestColumnTexts(items, COL_NAME, 1)[0]);
  EXPECT_EQ(4u, LongestColumnTexts(items, COL_NAME, 100).size());
}

}  // namespace
