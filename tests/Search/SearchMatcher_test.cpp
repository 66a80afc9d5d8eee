// Which items and catalogs a keyword search finds, by the switches.
#include "support/scoped_time_zone.h"
#include "Search/SearchMatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ScanHarness.h"
#include "Columns/ColumnDefinitionTable.h"
#include "Columns/ColumnTestItems.h"
#include "Main/SearchSettingsIni.h"
#include "SearchHarness.h"
#include "Search/SearchRequest.h"
#include "platform/codepage.h"
#include "support/scoped_time_zone.h"

namespace {

using hdx::DefaultFinderPtr;
using hdxtest::MakeCatalog;

// A plain finder with the switches a first start searches with, then
// `change` applied.
template <class Change>
DefaultFinderPtr Finder(const std::wstring& text, Change change) {
  // The changes are applied last, so a test overrides only the switches it names and keeps the
  // rest as a first start would have them.
  SearchSettings settings;
  SetStartSearchSettings(settings);
  settings.m_text = text;
  change(settings.m_options);
  SearchRequest request;
  // A text that does not parse is reported as a test failure without stopping the test.
  EXPECT_TRUE(CreateFinder(request, settings));
  return request.m_finder;
}
DefaultFinderPtr Finder(const std::wstring& text) {
  return Finder(text, [](SearchOptions&) {});
}

hdx::CatalogItem* At(const hdx::CatalogPtr& catalog, const std::wstring& path) {
  return hdxtest::ItemAt(*catalog->m_root, path);
}

// kind × switches 3, 4, 5, 6 × below an archive or not.
TEST(SearchMatcher, CandidatesByKindAndArchiveAncestry) {
  // In "d.x/n.x|/m.x", the file m.x lies in the archive n.x inside the plain folder d.x, so it is
  // below an archive without being at the root.
  auto catalog = MakeCatalog(L"Vol", {L"a.x", L"d.x/", L"z.x|/", L"z.x|/in.x", L"z.x|/sub.x/deep.x", L"d.x/n.x|/m.x"});
  const struct {
    const wchar_t* path;
    int files, folders, archives, inside;
    bool candidate;
  } cases[] = {
      {L"a.x", 1, 0, 0, 0, true},          {L"a.x", 0, 1, 1, 1, false},
      {L"d.x", 0, 1, 0, 0, true},          {L"d.x", 1, 0, 1, 1, false},
      {L"z.x", 0, 0, 1, 0, true},          {L"z.x", 1, 1, 0, 1, false},
      {L"z.x/in.x", 1, 0, 0, 1, true},     {L"z.x/in.x", 1, 1, 1, 0, false},
      {L"z.x/sub.x", 0, 1, 0, 1, true},    {L"z.x/sub.x/deep.x", 1, 0, 0, 0, false},
      {L"z.x/sub.x/deep.x", 1, 0, 0, 1, true}, {L"d.x/n.x/m.x", 1, 1, 1, 0, false},
  };
  for (const auto& c : cases) {
    hdx::CatalogItem* item = At(catalog, c.path);
    ASSERT_TRUE(item) << platform::EncodeOsName(c.path);
    DefaultFinderPtr finder = Finder(L"x", [&](SearchOptions& o) {
      o.m_switches[SearchOptions::kFiles] = c.files;
      o.m_switches[SearchOptions::kFolders] = c.folders;
      o.m_switches[SearchOptions::kArchives] = c.archives;
      o.m_switches[SearchOptions::kInsideArchives] = c.inside;
    });
    // The matcher gets the item and no catalog. CheckItemKind alone and the full MatchItem must
    // agree here, because the text itself always matches.
    const SearchMatcher matcher{finder.get(), item, nullptr};
    EXPECT_EQ(c.candidate, matcher.CheckItemKind()) << platform::EncodeOsName(c.path);
    EXPECT_EQ(c.candidate, SearchMatcher::MatchItem(finder.get(), item)) << platform::EncodeOsName(c.path);
  }
}

TEST(SearchMatcher, FirstStartSwitchesSearchNamesOnly) {
  auto catalog = MakeCatalog(L"Vol", {L"holiday.jpg", L"other.jpg"});
  hdx::CatalogItem* other = At(catalog, L"other.jpg");
  other->SetComment(L"holiday photo");
  other->m_properties |= hdx::ITEM_PROP_COMMENT;
  // First-start switches search the name column only, so the comment of other.jpg is not read.
  DefaultFinderPtr finder = Finder(L"holiday");
  EXPECT_TRUE(SearchMatcher::MatchItem(finder.get(), At(catalog, L"holiday.jpg")));
  EXPECT_FALSE(SearchMatcher::MatchItem(finder.get(), other));
  DefaultFinderPtr comments = Finder(L"holiday", [](SearchOptions& o) { o.Column(COL_COMMENT) = 1; });
  EXPECT_TRUE(SearchMatcher::MatchItem(comments.get(), other));
  other->m_properties &= ~hdx::ITEM_PROP_NAME;  // a name whose bit is clear is empty
  EXPECT_FALSE(SearchMatcher::MatchItem(finder.get(), At(catalog, L"other.jpg")));
  // A missing finder or a missing item never matches.
  EXPECT_FALSE(SearchMatcher::MatchItem(nullptr, other));
  EXPECT_FALSE(SearchMatcher::MatchItem(finder.get(), nullptr));
}

TEST(SearchMatcher, ColumnsAreMatchedOnTheTextsTheListsShow) {
  // Tokyo is nine hours ahead of UTC, so the list shows the stored time as 12:30, and that is the
  // text the query is matched against.
  hdxtest::ScopedTimeZone tz("Asia/Tokyo");
  auto catalog = MakeCatalog(L"Vol", {L"a.jpg"});
  hdx::CatalogItem* item = At(catalog, L"a.jpg");
  item->m_updateTime = 129171582000000000ull;  // 2010-05-01 03:30 UTC
  DefaultFinderPtr time = Finder(L"\"2010/05/01 12:30\"", [](SearchOptions& o) {
    o.Column(COL_NAME) = 0;
    o.Column(COL_UPDATETIME) = 1;
  });
  EXPECT_TRUE(SearchMatcher::MatchItem(time.get(), item));
  // The name column is still on, but "a.jpg" does not contain "Vol", so the hit can only come from
  // the catalog column reading the item's catalog name.
  DefaultFinderPtr path = Finder(L"Vol", [](SearchOptions& o) { o.Column(COL_CATALOG) = 1; });
  EXPECT_TRUE(SearchMatcher::MatchItem(path.get(), item));
}

// Kinds without an item text are not asked about, so a negation does not
// find every item by an empty text.
TEST(SearchMatcher, ColumnsWithoutItemTextAreSkipped) {
  auto catalog = MakeCatalog(L"Vol", {L"a.jpg"});
  hdx::CatalogItem* item = At(catalog, L"a.jpg");
  // Only catalog-level columns are switched on. If they were asked, their empty item text would
  // make NOT zzz true for every item.
  DefaultFinderPtr catalogOnly = Finder(L"NOT zzz", [](SearchOptions& o) {
    for (int k = 0; k < COLUMN_KIND_COUNT; ++k) o.Column(k) = 0;
    for (ColumnKind k : {COL_TIME, COL_CAPACITY, COL_VOLUMENAME, COL_VOLUMESN, COL_TAG}) o.Column(k) = 1;
  });
  EXPECT_FALSE(SearchMatcher::MatchItem(catalogOnly.get(), item));
  EXPECT_TRUE(SearchMatcher::ItemColumnsOf(*catalogOnly).others.empty());
  DefaultFinderPtr names = Finder(L"NOT zzz");
  // With the names searched, "a.jpg" lacks zzz, so the negation holds.
  EXPECT_TRUE(SearchMatcher::MatchItem(names.get(), item));
}

// The catalog has no items and only catalog-level fields, each of which one row of the next test
// reaches through its own column switch.
hdx::CatalogPtr TestCatalog() {
  auto catalog = MakeCatalog(L"Holiday disc", {});
  catalog->m_volumeName = L"PHOTOS_2010";
  catalog->m_volumeSerial = 0x1234ABCD;
  catalog->m_tag = L"  music 2010  ";
  catalog->m_comment = L"copied from the old laptop";
  catalog->m_rootPath = L"Pictures/Trips";
  catalog->m_diskTotal = 700ull * 1024 * 1024;
  catalog->m_diskFree = 0;
  catalog->m_time = platform::SYSTEMTIME{2010, 5, 6, 1, 12, 30, 0, 0};
  return catalog;
}

TEST(SearchMatcher, CatalogFieldsEachByItsSwitch) {
  auto catalog = TestCatalog();
  const struct {
    ColumnKind column;
    const wchar_t* text;
    bool match;
  } cases[] = {
      {COL_NAME, L"holiday", false},          {COL_NAME, L"Holiday", true},
      {COL_VOLUMENAME, L"PHOTOS", true},      {COL_VOLUMESN, L"1234-ABCD", true},
      {COL_VOLUMESN, L"1234ABCD", false},     {COL_TAG, L"2010", true},
      {COL_TAG, L"music 2010", false},        {COL_TAG, L"music OR x", true},
      {COL_COMMENT, L"laptop", true},         {COL_ROOT, L"Trips", true},
      {COL_CAPACITY, L"700", true},           {COL_TIME, L"\"2010/05/01 12:30\"", true},
      {COL_TIME, L"2011", false},             {COL_COMMENT, L"Holiday", false},
  };
  for (const auto& c : cases) {
    DefaultFinderPtr finder = Finder(c.text, [&](SearchOptions& o) {
      o.Column(COL_NAME) = 0;
      o.Column(c.column) = 1;
    });
    EXPECT_EQ(c.match, SearchMatcher::MatchCatalog(finder.get(), catalog.get()))
        << c.column << " " << platform::EncodeOsName(c.text);
  }
  // A missing finder or a missing catalog never matches.
  EXPECT_FALSE(SearchMatcher::MatchCatalog(nullptr, catalog.get()));
  EXPECT_FALSE(SearchMatcher::MatchCatalog(Finder(L"x").get(), nullptr));
}

TEST(SearchMatcher, CatalogCategoryColumnNamesTheDocumentsCategory) {
  HDXDoc doc;
  hdx::CatalogCategoryPtr category = doc.NewCategory();
  category->m_name = L"Travel";
  doc.GetRootCategory()->AddChild(category);
  auto catalog = TestCatalog();
  catalog->m_categoryId = category->m_id;
  HDXDoc* previous = g_pCurrentDoc;
  // The category column looks its name up through g_pCurrentDoc, so the test points that global at
  // its own document and restores it afterwards.
  g_pCurrentDoc = &doc;
  DefaultFinderPtr finder = Finder(L"Travel", [](SearchOptions& o) {
    o.Column(COL_NAME) = 0;
    o.Column(COL_CATEGORY) = 1;
  });
  EXPECT_TRUE(SearchMatcher::MatchCatalog(finder.get(), catalog.get()));
  g_pCurrentDoc = previous;
}

TEST(SearchMatcher, TagsAreSplitAtBlanksOnly) {
  auto catalog = TestCatalog();
  catalog->m_tag = L"a\u3000b c";
  DefaultFinderPtr finder = Finder(L"\"a\u3000b\"", [](SearchOptions& o) {
    o.Column(COL_NAME) = 0;
    o.Column(COL_TAG) = 1;
  });
  const SearchMatcher matcher{finder.get(), nullptr, catalog.get()};
  EXPECT_TRUE(matcher.MatchCatalogTags());
  catalog->m_tag = L"   ";
  // A tag made only of blanks yields no tag at all, so nothing can match.
  EXPECT_FALSE(matcher.MatchCatalogTags());
}

}  // namespace
