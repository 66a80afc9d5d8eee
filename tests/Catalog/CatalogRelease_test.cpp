// A replaced document's catalogs are let go on a worker after the views were
// told, items held elsewhere stay valid, and waiting ends with all freed.
#include "Catalog/CatalogRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"

namespace {

using namespace hdx;

// Tells which thread destroyed it.
class ThreadNote : public CatalogExtension {
 public:
  explicit ThreadNote(std::shared_ptr<std::thread::id> freedOn) : m_freedOn(std::move(freedOn)) {}
  ~ThreadNote() override { *m_freedOn = std::this_thread::get_id(); }

 private:
  std::shared_ptr<std::thread::id> m_freedOn;
};

// One catalog of `files` files in folders of 100, its extension noting
// where it is freed.
CatalogPtr CatalogOf(HDXDoc& doc, int files, std::shared_ptr<std::thread::id> freedOn) {
  CatalogPtr catalog = doc.CreateCatalog();
  catalog->m_name = L"Volume";
  catalog->AddExtension(std::make_shared<ThreadNote>(std::move(freedOn)));
  std::shared_ptr<CatalogFolder> folder;
  for (int n = 0; n < files; ++n) {
    if (n % 100 == 0) {
      folder = std::make_shared<CatalogFolder>();
      folder->SetName(L"DIR_" + std::to_wstring(n / 100));
      catalog->m_root->AddChild(folder, catalog->NewItemId());
    }
    auto item = std::make_shared<CatalogItem>();
    item->SetName(L"FILE_" + std::to_wstring(n));
    folder->AddChild(item, catalog->NewItemId());
  }
  doc.AddCatalog(catalog);
  return catalog;
}

// Sees whether the catalogs are still there when the views are told.
class ClearWatcher : public DocumentView {
 public:
  explicit ClearWatcher(std::weak_ptr<Catalog> catalog) : m_catalog(std::move(catalog)) {}
  void OnUpdate(DocumentView*, int hint, const void*) override {
    if (hint == UPDATE_HINT_CLEAR && !told) {
      told = true;
      aliveWhenTold = !m_catalog.expired();
    }
  }
  bool told = false;
  bool aliveWhenTold = false;

 private:
  std::weak_ptr<Catalog> m_catalog;
};

TEST(CatalogRelease, ALargeReplacedDocumentIsFreedOnAWorkerAfterTheViewsWereTold) {
  HDXDoc doc;
  auto freedOn = std::make_shared<std::thread::id>();
  CatalogPtr catalog = CatalogOf(doc, 30000, freedOn);
  const std::weak_ptr<Catalog> weakCatalog = catalog;
  const std::weak_ptr<CatalogItem> weakItem = catalog->m_root->Children()[7];
  // A search hit, say: held past the document's end.
  const CatalogItemPtr held = std::dynamic_pointer_cast<CatalogFolder>(catalog->m_root->Children()[3])->Children()[5];
  catalog.reset();
  ClearWatcher view(weakCatalog);
  doc.AddView(&view);

  ASSERT_TRUE(doc.OnNewDocument());
  doc.RemoveView(&view);
  EXPECT_TRUE(view.aliveWhenTold);
  EXPECT_TRUE(doc.m_catalogs.empty());
  WaitForCatalogReleases();
  EXPECT_TRUE(weakCatalog.expired());
  EXPECT_TRUE(weakItem.expired());
  EXPECT_NE(*freedOn, std::thread::id());
  EXPECT_NE(*freedOn, std::this_thread::get_id());
  EXPECT_EQ(held->GetName(), L"FILE_305");
  EXPECT_EQ(held.use_count(), 1);
}

TEST(CatalogRelease, ASmallDocumentIsFreedAtOnce) {
  HDXDoc doc;
  auto freedOn = std::make_shared<std::thread::id>();
  const std::weak_ptr<Catalog> weakCatalog = CatalogOf(doc, 50, freedOn);
  doc.DeleteContents();
  EXPECT_TRUE(weakCatalog.expired());
  EXPECT_EQ(*freedOn, std::this_thread::get_id());
}

TEST(CatalogRelease, WaitingEndsWithEveryHandOverFreed) {
  std::vector<std::weak_ptr<Catalog>> handed;
  for (int round = 0; round < 3; ++round) {
    HDXDoc doc;
    for (int c = 0; c < 2; ++c) handed.push_back(CatalogOf(doc, 15000, std::make_shared<std::thread::id>()));
    doc.DeleteContents();
  }
  WaitForCatalogReleases();
  for (const std::weak_ptr<Catalog>& catalog : handed) EXPECT_TRUE(catalog.expired());
  WaitForCatalogReleases();  // nothing left: returns at once
}

}  // namespace
