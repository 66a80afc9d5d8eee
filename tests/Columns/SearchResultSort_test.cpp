/*
 * Checks the search-result sorting: the item comparators SortByCatalog, SortByPath and SortByName,
 * the dispatcher SortItemHits, and the catalog comparators picked by CatalogComparatorFor and
 * applied by SortCatalogHits. A fixture fills four catalogs with folders and files at paths that
 * clash in case, repeat exactly or are empty. The tests then check that each comparator is a
 * strict weak ordering in both directions, that sorts preserve the set of items, and that kinds
 * without a comparator leave a list unsorted. Catalog tests install a temporary HDXDoc as
 * g_pCurrentDoc, because category order depends on the open document's categories.
 */
#include "Columns/SearchResultSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Columns/ColumnTestItems.h"

namespace {

using namespace hdx;
using coltest::ExpectStrictWeakOrdering;

// Catalogs with clashing names (A to Z case apart) and items whose paths
// differ in case, in depth and not at all.
class SearchResultSortTest : public testing::Test {
 protected:
  // A fixed seed makes the random layout the same on every run. Each of the 24 rounds adds one
  // folder under a random catalog's root, plus one file placed either in that folder or at the
  // root. That gives two items per round.
  void SetUp() override {
    const wchar_t* names[] = {L"Disc", L"disc", L"Alpha", L"beta"};
    for (const wchar_t* name : names) {
      CatalogPtr catalog = std::make_shared<Catalog>();
      catalog->m_name = name;
      catalogs.push_back(catalog);
    }
    // "a" appears twice, so some items have identical paths, and "" gives an empty name. Together
    // they test ties.
    const wchar_t* paths[] = {L"a", L"A", L"b", L"a", L"\u00E9", L"", L"sub", L"Sub"};
    std::mt19937 random(20261213);
    for (int i = 0; i < 24; ++i) {
      Catalog& catalog = *catalogs[random() % catalogs.size()];
      CatalogFolderPtr folder = coltest::MakeFolder(paths[random() % 8]);
      catalog.GetRootFolder()->AddChild(folder, catalog.NewItemId());
      // random() % 3 is nonzero two times in three, so roughly a third of the files are archives.
      CatalogItemPtr file = coltest::MakeFile(paths[random() % 8], random() % 3 ? ITEM_KIND_FILE : ITEM_KIND_ARCHIVE);
      (random() % 2 ? folder->AddChild(file, catalog.NewItemId())
                    : catalog.GetRootFolder()->AddChild(file, catalog.NewItemId()));
      items.push_back(file.get());
      items.push_back(folder.get());
    }
  }

  // Holds the catalogs for the fixture's lifetime. The items vector stores only raw pointers into
  // them.
  std::vector<CatalogPtr> catalogs;
  std::vector<CatalogItem*> items;
};

// Checked in both directions, because descending is a separate comparator rather than a reversed
// call.
TEST_F(SearchResultSortTest, CatalogAndPathOrdersAreStrictWeakOrderingsBothWays) {
  for (bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "ascending" : "descending");
    ExpectStrictWeakOrdering(items, SortByCatalog(ascending));
    ExpectStrictWeakOrdering(items, SortByPath(ascending));
  }
}

// Both pointers start at items[0], so the ASSERT_NE fails if neither path was generated. By path,
// "A" sorts before "a" ascending and after it descending. By catalog, the names "Disc" and "disc"
// compare equal both ways.
TEST_F(SearchResultSortTest, PathPutsUpperCaseFirstAndCatalogFoldsAToZ) {
  CatalogItem* upper = items[0];
  CatalogItem* lower = items[0];
  for (CatalogItem* item : items) {
    if (item->GetPath(L'/') == L"A") upper = item;
    if (item->GetPath(L'/') == L"a") lower = item;
  }
  ASSERT_NE(upper, lower);
  EXPECT_TRUE(SortByPath(true)(upper, lower));
  EXPECT_FALSE(SortByPath(true)(lower, upper));
  EXPECT_TRUE(SortByPath(false)(lower, upper));

  CatalogItemPtr inDisc = coltest::MakeFile(L"x"), inLowerDisc = coltest::MakeFile(L"y");
  inDisc->m_catalog = catalogs[0].get();       // "Disc"
  inLowerDisc->m_catalog = catalogs[1].get();  // "disc"
  EXPECT_FALSE(SortByCatalog(true)(inDisc.get(), inLowerDisc.get()));
  EXPECT_FALSE(SortByCatalog(true)(inLowerDisc.get(), inDisc.get()));
}

// The key sort ends in the comparator's order, for every kind the panel
// orders, and the comment, codec-part and distance columns change nothing.
TEST_F(SearchResultSortTest, SortItemHitsFollowsTheComparatorsAndSkipsColumnsWithoutOne) {
  // The three sorts run one after another on the same vector. Sorting both pointer lists by
  // address then checks that no item was lost or duplicated along the way.
  for (bool ascending : {true, false}) {
    std::vector<CatalogItem*> hits = items;
    ASSERT_TRUE(SortItemHits(hits, COL_PATH, ascending));
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), SortByPath(ascending)));
    ASSERT_TRUE(SortItemHits(hits, COL_CATALOG, ascending));
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), SortByCatalog(ascending)));
    ASSERT_TRUE(SortItemHits(hits, COL_NAME, ascending));
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), SortByName(ascending)));
    std::vector<CatalogItem*> sorted = hits, original = items;
    std::sort(sorted.begin(), sorted.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(original, sorted);
  }
  // For these kinds SortItemHits returns false and leaves the vector exactly as it was.
  for (int kind : {COL_COMMENT, COL_TIME, COL_CODEC_CONTAINER, COL_CODEC_VIDEO, COL_CODEC_AUDIO, COL_CODEC_EXTRA,
                   COL_EXIF_DISTANCE, COL_CAPACITY}) {
    std::vector<CatalogItem*> hits = items;
    EXPECT_FALSE(SortItemHits(hits, kind, true)) << kind;
    EXPECT_EQ(items, hits) << kind;
  }
  // These kinds report an item order, even though not every one of them was sorted above.
  for (int kind : {COL_SIZE, COL_ATTR, COL_CODEC, COL_MP3TAG_TRACK, COL_CREATETIME, COL_EXIF_FNUMBER})
    EXPECT_TRUE(HasSearchResultItemOrder(kind)) << kind;
}

// Catalogs of every shape the ten comparators meet, categories the open
// document finds and one it does not.
std::vector<CatalogPtr> VariedCatalogs(HDXDoc& doc) {
  // Two categories share the name "alpha", to give ties. Ids 0 and 42 match no category in the
  // document, so catalogs with them fall into the unfound or none groups.
  CatalogCategoryPtr zeta = MakeCategory(7), alpha = MakeCategory(8), alphaToo = MakeCategory(9);
  zeta->m_name = L"Zeta";
  alpha->m_name = L"alpha";
  alphaToo->m_name = L"alpha";
  for (const CatalogCategoryPtr& c : {zeta, alpha, alphaToo}) doc.GetRootCategory()->AddChild(c);
  std::mt19937 random(7);
  const wchar_t* texts[] = {L"a", L"A", L"b", L""};
  // The random fields take a few values each, so ties are frequent. A day of 0 gives an invalid
  // time, and the high-bit disk total and the all-ones serial probe the ends of the unsigned
  // ranges.
  const uint32_t categories[] = {0, 7, 8, 9, 42};
  std::vector<CatalogPtr> out;
  for (int i = 0; i < 20; ++i) {
    CatalogPtr c = std::make_shared<Catalog>();
    c->m_name = texts[random() % 4];
    c->m_time.wYear = static_cast<uint16_t>(2000 + random() % 2);
    c->m_time.wMonth = 1;
    c->m_time.wDay = static_cast<uint16_t>(random() % 3);  // day 0 is no valid time
    c->m_diskTotal = random() % 2 ? 0x8000000000000000ULL : random() % 3;
    c->m_diskFree = random() % 3;
    c->m_categoryId = categories[random() % 5];
    c->m_rootPath = texts[random() % 4];
    c->m_volumeName = texts[random() % 4];
    c->m_volumeSerial = random() % 2 ? 0xFFFFFFFFu : random() % 3;
    c->m_comment = texts[random() % 4];
    c->m_tag = texts[random() % 4];
    out.push_back(c);
  }
  return out;
}

// Swaps in a local document, because the category comparator reads g_pCurrentDoc, and restores the
// previous one at the end.
TEST(SearchResultCatalogSort, TheTenComparatorsAreStrictWeakOrderingsAndDescendingIsTheReverse) {
  HDXDoc doc;
  HDXDoc* previous = g_pCurrentDoc;
  g_pCurrentDoc = &doc;
  const std::vector<CatalogPtr> catalogs = VariedCatalogs(doc);
  std::vector<Catalog*> hits;
  for (const CatalogPtr& c : catalogs) hits.push_back(c.get());
  // Kinds 0 to 9 must each have a comparator.
  for (int kind = 0; kind < 10; ++kind) {
    SCOPED_TRACE(kind);
    ASSERT_NE(nullptr, CatalogComparatorFor(kind));
    ExpectStrictWeakOrdering(hits, CatalogComparatorFor(kind));
    std::vector<Catalog*> up = hits, down = hits;
    EXPECT_TRUE(SortCatalogHits(up, kind, true));
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end(), CatalogComparatorFor(kind)));
    // The same unstable sort on the same input, then reversed: ties too.
    SortCatalogHits(down, kind, false);
    std::reverse(down.begin(), down.end());
    // Descending must be the exact reverse of ascending, ties included. The same unstable sort on
    // the same input is therefore expected to order ties alike.
    EXPECT_EQ(up, down);
  }
  EXPECT_EQ(nullptr, CatalogComparatorFor(COL_SIZE));
  std::vector<Catalog*> unsorted = hits;
  // COL_SIZE has no catalog comparator, so the call returns false. A descending call still leaves
  // the list reversed, which the reversal check confirms.
  EXPECT_FALSE(SortCatalogHits(unsorted, COL_SIZE, false));
  std::reverse(unsorted.begin(), unsorted.end());
  EXPECT_EQ(hits, unsorted);
  g_pCurrentDoc = previous;
}

TEST(SearchResultCatalogSort, CategoriesFoundComeFirstByNameThenUnfoundThenNone) {
  HDXDoc doc;
  HDXDoc* previous = g_pCurrentDoc;
  CatalogCategoryPtr zeta = MakeCategory(7), alpha = MakeCategory(8);
  zeta->m_name = L"Zeta";
  alpha->m_name = L"alpha";
  doc.GetRootCategory()->AddChild(zeta);
  doc.GetRootCategory()->AddChild(alpha);
  Catalog none, inZeta, inAlpha, lost;
  inZeta.m_categoryId = 7;
  inAlpha.m_categoryId = 8;
  lost.m_categoryId = 42;
  g_pCurrentDoc = nullptr;
  // With no open document, category order treats all catalogs as equal.
  EXPECT_FALSE(SortCatalogsByCategory(&inZeta, &none));  // no document: all equal
  g_pCurrentDoc = &doc;
  std::vector<Catalog*> hits = {&none, &lost, &inAlpha, &inZeta};
  SortCatalogHits(hits, COL_CATEGORY, true);
  // Catalogs whose category is found come first, ordered by name by code unit. Next comes the id
  // that matches no category (42), and last the catalog with no category (0).
  EXPECT_EQ((std::vector<Catalog*>{&inZeta, &inAlpha, &lost, &none}), hits);  // "Z" < "a" by unit
  SortCatalogHits(hits, COL_CATEGORY, false);
  // Descending reverses all three groups, not just the names.
  EXPECT_EQ((std::vector<Catalog*>{&none, &lost, &inAlpha, &inZeta}), hits);
  g_pCurrentDoc = previous;
}

}  // namespace
