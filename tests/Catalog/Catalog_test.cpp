/*
 * Covers the plain catalog model: a new Catalog's defaults and display texts, the category tree's
 * paths, lookups, removal and import numbering, listing date parsing, and the catalog list's row
 * texts and sort comparison. TwoCatalogs stands in for the document behind CatalogLookup, so the
 * row and sort code can resolve catalog ids without an HDXDoc.
 */
#include "Catalog/Catalog.h"

#include <gtest/gtest.h>

#include "Catalog/CatalogCategory.h"
#include "Catalog/CatalogListRows.h"
#include "Catalog/ListingDate.h"

namespace hdx {
namespace {

// The root item takes id 0 and points back to its catalog, so the next item id starts at 1.
TEST(CatalogTest, NewCatalogsHaveAnEmptyRootPointingBack) {
  Catalog c;
  ASSERT_TRUE(c.m_root);
  EXPECT_EQ(c.m_root->m_catalog, &c);
  EXPECT_EQ(c.m_root->m_id, 0u);
  EXPECT_EQ(c.m_nextItemId, 1u);
  EXPECT_EQ(c.m_properties, 1023u);
  EXPECT_EQ(c.m_diskType, DISK_TYPE_HDD);
}

TEST(CatalogTest, DisplayTexts) {
  Catalog c;
  c.m_volumeSerial = 0x1234ABCD;
  EXPECT_EQ(c.GetVolumeSerialText(), L"1234-ABCD");
  c.m_volumeSerial = 0;
  EXPECT_EQ(c.GetVolumeSerialText(), L"0000-0000");
  // The fields run year, month, day of week, day, hour, minute, second, milliseconds; the text
  // drops the seconds.
  c.m_time = {2024, 2, 0, 29, 12, 34, 59, 0};
  EXPECT_EQ(c.GetTimeText(), L"2024/02/29 12:34");
  EXPECT_EQ(c.GetCapacityText(), L"0 バイト ( 0 )");
  c.m_diskTotal = 1234567;
  // 1234567 bytes is about 1.177 MB, and the text shows 1.17, not 1.18, beside the grouped byte
  // count.
  EXPECT_EQ(c.GetCapacityText(), L"1.17 MB ( 1,234,567 )");
  c.m_diskFree = 1023;
  // 1023 stays in bytes rather than becoming a fraction of a larger unit.
  EXPECT_EQ(c.GetFreeSpaceText(), L"1023 バイト ( 1,023 )");
  EXPECT_EQ(DiskTypeText(DISK_TYPE_REMOVABLE), L"REMOVABLE");
}

// The tree is built by hand: a has child b, and twin repeats a's name at the top level.
TEST(CategoryTree, PathsLookupsAndRemoval) {
  auto root = MakeCategory(0);
  auto a = MakeCategory(1);
  a->m_name = L"a";
  auto b = MakeCategory(2);
  b->m_name = L"b";
  auto twin = MakeCategory(3);
  twin->m_name = L"a";
  root->AddChild(a);
  a->AddChild(b);
  root->AddChild(twin);
  EXPECT_EQ(b->GetPath(), L"a/b");
  EXPECT_EQ(a->GetPath(), L"a");
  EXPECT_EQ(root->FindChild(L"a", false), a);  // the first of two with one name
  EXPECT_EQ(root->FindChild(L"b", false), nullptr);
  // With true the name is read as a slash path from this node; with false only direct children
  // match, so neither call finds the grandchild b by its bare name.
  EXPECT_EQ(root->FindChild(L"a/b", true), b);
  EXPECT_EQ(root->FindChild(L"b", true), nullptr);
  EXPECT_EQ(root->FindById(2), b);
  // The root itself carries id 0, yet FindById(0) finds nothing, so the search covers only the
  // nodes below it.
  EXPECT_EQ(root->FindById(0), nullptr);
  EXPECT_TRUE(root->RemoveById(1));
  EXPECT_EQ(root->FindById(2), nullptr);  // the whole subtree went
  EXPECT_FALSE(root->RemoveById(1));
}

// Imported categories arrive with id 0. Each one is numbered in list order from g_nextCategoryId,
// which advances past them. Only a is attached to the root, since b is already a's child.
TEST(CategoryTree, ImportedCategoriesTakeNewIdsAndOnlyTopOnesAreAttached) {
  auto root = MakeCategory(0);
  auto a = MakeCategory(0);
  auto b = MakeCategory(0);
  a->AddChild(b);
  g_nextCategoryId = 10;
  AttachImportedCategories({a, b}, root.get());
  EXPECT_EQ(a->m_id, 10u);
  EXPECT_EQ(b->m_id, 11u);
  EXPECT_EQ(g_nextCategoryId, 12u);
  ASSERT_EQ(root->m_children.size(), 1u);
  EXPECT_EQ(root->m_children[0], a);
}

// Each case gives the text, whether it parses and the expected SYSTEMTIME. The 42 seed shows that
// a refused text leaves the output untouched.
TEST(ListingDates, ReadByPositionAndRefuseWhatIsNoDate) {
  struct Case {
    std::wstring text;
    bool ok;
    platform::SYSTEMTIME expected;
  } cases[] = {
      {L"2021/03/04", true, {2021, 3, 0, 4, 0, 0, 0, 0}},
      {L"2021-03-04 05:0", true, {2021, 3, 0, 4, 0, 0, 0, 0}},  // 15 characters: date only
      {L"2021-03-04 05:06", true, {2021, 3, 0, 4, 5, 6, 0, 0}},
      {L"2021/03/0", false, {}},
      {L"2021/13/04", false, {}},
      {L"2021/02/30", false, {}},
      {L"20x1/03/04", false, {}},
      {L"2021/03/04 25:00", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    platform::FILETIME ft = 42;
    EXPECT_EQ(ParseListingDate(&ft, c.text), c.ok);
    if (!c.ok) {
      EXPECT_EQ(ft, 42u);
      continue;
    }
    platform::FILETIME want;
    ASSERT_TRUE(platform::SystemTimeToFileTime(c.expected, &want));
    EXPECT_EQ(ft, want);
  }
}

// Fake lookup: id 1 gives a, id 2 gives b, any other id gives null, and every category name is
// empty.
class TwoCatalogs : public CatalogLookup {
 public:
  TwoCatalogs() {
    a.m_id = 1;
    a.m_name = L"Alpha";
    a.m_diskTotal = 5;
    b.m_id = 2;
    b.m_name = L"beta";
    b.m_diskTotal = 3;
  }
  Catalog* FindCatalogById(uint32_t id) const override {
    return id == 1 ? const_cast<Catalog*>(&a) : id == 2 ? const_cast<Catalog*>(&b) : nullptr;
  }
  std::wstring CategoryName(uint32_t) const override { return L""; }
  Catalog a, b;
};

TEST(CatalogList, RowsAndSortOrders) {
  TwoCatalogs doc;
  auto row = CatalogListRowTexts(doc.a, nullptr);
  EXPECT_EQ(row[0], L"Alpha");
  EXPECT_EQ(row[3], L"");
  EXPECT_EQ(row[6], L"0000-0000");

  // The second field picks the direction: 1 sorts up, 0 sorts down.
  CatalogListSortRecord up{&doc, 1}, down{&doc, 0};
  EXPECT_LT(CompareCatalogListRows(0, 1, 2, up), 0);  // A-to-Z folding: Alpha < beta
  EXPECT_GT(CompareCatalogListRows(0, 1, 2, down), 0);
  // Column 2 puts Alpha after beta; the only other field that differs is the disk total, 5 against
  // 3.
  EXPECT_GT(CompareCatalogListRows(2, 1, 2, up), 0);
  // Column 6 shows the serial text, 0000-0000 for both, so the rows tie.
  EXPECT_EQ(CompareCatalogListRows(6, 1, 2, up), 0);
  // Unknown and zero ids sort last and equal each other: a strict weak order.
  EXPECT_EQ(CompareCatalogListRows(0, 0, 0, up), 0);
  EXPECT_EQ(CompareCatalogListRows(0, 0, 9, up), 0);
  EXPECT_LT(CompareCatalogListRows(0, 1, 0, up), 0);
  EXPECT_GT(CompareCatalogListRows(0, 0, 1, up), 0);
}

}  // namespace
}  // namespace hdx
