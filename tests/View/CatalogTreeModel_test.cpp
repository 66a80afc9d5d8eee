/*
 * Tests the catalog tree's helpers: how a tree value packs a kind and an id, which catalogs a tag
 * or category filter shows, how folder children are listed and ordered, and how a chain of folders
 * to open is built. It also tests how selection changes are debounced against a fake clock and
 * where queries are placed under their parents.
 */
#include "View/CatalogTreeModel.h"

#include <gtest/gtest.h>

#include "View/FileListFixture.h"
#include "support/fake_clock.h"

namespace {

using namespace hdx;

TEST(CatalogTreeModel, ValueEncoding) {
  // The kind sits in the top four bits and the id in the low 28, so catalog 5 packs as 0x40000005.
  EXPECT_EQ(MakeTreeValue(TREE_VALUE_CATALOG, 5), 0x40000005u);
  EXPECT_EQ(MakeTreeValue(TREE_VALUE_FOLDER, 0x1234567), 0x21234567u);
  EXPECT_EQ(MakeTreeValue(TREE_VALUE_FOLDER, 0xF0000001), 0x20000001u);  // the id's top bits go
  EXPECT_EQ(MakeTreeValue(TREE_VALUE_CATEGORY, 9), 0x30000009u);
  EXPECT_EQ(TreeValueKindOf(0x40000005u), TREE_VALUE_CATALOG);
  EXPECT_EQ(TreeValueId(0x40000005u), 5u);
  EXPECT_EQ(TreeValueKindOf(kTreePlaceholderValue), TREE_VALUE_PLACEHOLDER);

  // Each chain runs upward from the item. The catalog id comes from the catalog entry, and the
  // folder id from the first folder met, so the third case gives folder 21, not 17.
  const struct {
    std::vector<uint32_t> chain;
    uint32_t catalog, folder;
  } cases[] = {
      {{MakeTreeValue(TREE_VALUE_CATALOG, 3)}, 3, 0},
      {{MakeTreeValue(TREE_VALUE_FOLDER, 17), MakeTreeValue(TREE_VALUE_CATALOG, 3)}, 3, 17},
      {{MakeTreeValue(TREE_VALUE_FOLDER, 21), MakeTreeValue(TREE_VALUE_FOLDER, 17),
        MakeTreeValue(TREE_VALUE_CATALOG, 3)},
       3,
       21},
      {{MakeTreeValue(TREE_VALUE_FOLDER, 21)}, 0, 0},
  };
  for (const auto& c : cases) {
    // Both outputs start at 99, which shows that TreeItemIds writes both of them. A chain with no
    // catalog gives 0 for the folder too.
    uint32_t catalog = 99, folder = 99;
    TreeItemIds(c.chain, &catalog, &folder);
    EXPECT_EQ(catalog, c.catalog);
    EXPECT_EQ(folder, c.folder);
  }
}

TEST(CatalogTreeModel, TagAndCategoryFilters) {
  viewtest::FileListDoc f;
  auto add = [&](const wchar_t* name, const wchar_t* tag, uint32_t category) {
    auto c = std::make_shared<Catalog>();
    c->ResetRootFolder();
    c->m_name = name;
    c->SetTag(tag);
    c->m_categoryId = category;
    f.doc.AddCatalog(c);
    return c.get();
  };
  auto cat = f.doc.NewCategory();
  cat->m_name = L"Work";
  f.doc.GetRootCategory()->AddChild(cat);
  auto child = f.doc.NewCategory();
  child->m_name = L"Old";
  cat->AddChild(child);
  Catalog* a = add(L"A", L"music ABC", cat->m_id);
  Catalog* b = add(L"B", L"abcd", child->m_id);
  Catalog* c = add(L"C", L"x  abc\ty", 0);
  // C's words are split by two spaces and by a tab. Clearing the tag property shows that the tag
  // is ignored while the property is off.
  c->m_properties &= ~CATALOG_PROP_TAG;

  EXPECT_TRUE(CatalogHasTag(*a, L"abc"));
  // A matches because "ABC" is a whole word, compared without case. B's "abcd" holds abc only
  // inside a word.
  EXPECT_FALSE(CatalogHasTag(*b, L"abc"));
  EXPECT_FALSE(CatalogHasTag(*c, L"abc"));  // the tag property is off
  c->m_properties |= CATALOG_PROP_TAG;
  // With the property back on, C matches across the tab, and "ABC" finds the lower-case word.
  EXPECT_TRUE(CatalogHasTag(*c, L"ABC"));

  auto names = [&](const CatalogFilter& filter) {
    std::vector<std::wstring> out;
    for (Catalog* x : CatalogsToShow(f.doc, filter)) out.push_back(x->m_name);
    return out;
  };
  // An empty filter shows every catalog in the order it was added, after the fixture's Disc1.
  EXPECT_EQ(names({}), (std::vector<std::wstring>{L"Disc1", L"A", L"B", L"C"}));
  // Only the exact category matches. B sits in the child category "Old" and is left out.
  EXPECT_EQ(names({CatalogFilter::kCategory, cat->m_id, L""}), std::vector<std::wstring>{L"A"});
  // An unknown category shows nothing and does not fall back to all catalogs.
  EXPECT_EQ(names({CatalogFilter::kCategory, 999, L""}), std::vector<std::wstring>{});
  EXPECT_EQ(names({CatalogFilter::kTag, 0, L"abc"}), (std::vector<std::wstring>{L"A", L"C"}));
}

TEST(CatalogTreeModel, LazyChildrenAndTheirOrder) {
  viewtest::FileListDoc f;
  f.Folder(f.root, L"alpha");
  f.Folder(f.root, L"Beta");
  EXPECT_TRUE(HasTreeChild(f.root));
  EXPECT_TRUE(HasTreeChild(f.docs));
  EXPECT_FALSE(HasTreeChild(f.sub));
  // sub reports no tree child; the folders below the archive row give none either.
  EXPECT_FALSE(HasTreeChild(f.bundle));  // members are files only
  auto names = [](const std::vector<CatalogItem*>& items) {
    std::vector<std::wstring> out;
    for (const CatalogItem* i : items) out.push_back(i->GetName());
    return out;
  };
  // Unordered children are sorted by name without case: with case, "Beta" would sort before
  // "alpha".
  EXPECT_EQ(names(TreeChildren(f.root)), (std::vector<std::wstring>{L"alpha", L"Beta", L"bundle.zip", L"docs"}));
  f.root->m_state |= ITEM_STATE_ORDERED;
  int index = 10;
  for (const auto& child : f.root->Children()) child->m_orderIndex = index--;
  // With ITEM_STATE_ORDERED set and indexes counting down from 10 in Children() order, alpha and
  // Beta swap while bundle.zip and docs keep their places.
  EXPECT_EQ(names(TreeChildren(f.root)), (std::vector<std::wstring>{L"Beta", L"alpha", L"bundle.zip", L"docs"}));

  CatalogItem* deep = f.sub->Children()[0].get();
  // Lists the folders to open, from the top down to the item's parent.
  EXPECT_EQ(DrillChain(deep), (std::vector<CatalogFolder*>{f.root, f.docs, f.sub}));
  f.root->m_state |= ITEM_STATE_CHILDREN_FILLED;
  // Once root's children are filled, root drops out and the chain starts at docs.
  EXPECT_EQ(DrillChain(deep), (std::vector<CatalogFolder*>{f.docs, f.sub}));
  EXPECT_TRUE(DrillChain(f.root).empty());
}

TEST(CatalogTreeModel, SelectionIsAnnouncedOnceForTheLastChange) {
  hdxtest::FakeClock clock;
  SelectionDebounce debounce(clock);
  EXPECT_FALSE(debounce.TakeDue());
  debounce.Changed(1, 0);
  clock.now = 10;
  // Each change restarts the wait. The change at 10 leaves 20 ticks, so the change is due at 30,
  // not 20.
  debounce.Changed(1, 5);
  EXPECT_EQ(debounce.Remaining(), 20u);
  clock.now = 29;
  EXPECT_FALSE(debounce.TakeDue());
  clock.now = 30;
  const auto due = debounce.TakeDue();
  ASSERT_TRUE(due);
  EXPECT_EQ(due->catalogId, 1u);
  EXPECT_EQ(due->folderId, 5u);
  // Taking the due change clears it, so it is announced only once.
  EXPECT_FALSE(debounce.TakeDue());
  debounce.Changed(2, 0);
  // Cancel drops a pending change even after its time has passed.
  debounce.Cancel();
  clock.now = 100;
  EXPECT_FALSE(debounce.TakeDue());
}

TEST(CatalogTreeModel, QueryPlacement) {
  // The last two numbers are a query's id and its parent's id. The result gives the index of each
  // query's parent, or -1 for the root: b's parent 1 is a at index 0, and d's 9 matches no query.
  const std::vector<QueryItem> queries{
      {L"a", L"", 1, 0}, {L"b", L"", 2, 1}, {L"c", L"", 3, 2}, {L"d", L"", 4, 9}, {L"e", L"", 5, 6}, {L"f", L"", 6, 0},
  };
  // e names a query that comes later: it goes under the root.
  EXPECT_EQ(PlaceQueries(queries), (std::vector<int>{-1, 0, 1, -1, -1, -1}));
}

}  // namespace
