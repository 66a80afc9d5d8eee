/*
 * Checks the text CatalogColumnText gives for each catalog column of a filled Catalog. Item kinds,
 * out-of-range kinds and a null catalog all give empty text. The category column shows a name only
 * while a document is set in g_pCurrentDoc. OpenDocument sets that global for its lifetime and
 * clears it when it is destroyed.
 */
#include <gtest/gtest.h>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "Catalog/HDXDoc.h"
#include "Columns/ColumnText.h"

namespace {

using namespace hdx;

// Opens a document for one test and closes it again.
class OpenDocument {
 public:
  // The global points at m_doc, so any call that reads it must happen while this object lives. The
  // destructor sets it back to null.
  OpenDocument() { g_pCurrentDoc = &m_doc; }
  ~OpenDocument() { g_pCurrentDoc = nullptr; }
  HDXDoc& doc() { return m_doc; }

 private:
  HDXDoc m_doc;
};

Catalog& FillCatalog(Catalog& c) {
  c.m_name = L"Backup";
  // The time column shows only up to the minute, so the 58 seconds drop out and the text is
  // "2019/12/31 23:59".
  c.m_time = platform::SYSTEMTIME{2019, 12, 0, 31, 23, 59, 58, 0};
  c.m_diskTotal = 1000;
  c.m_diskFree = 10;
  c.m_rootPath = L"/media/disc";
  c.m_volumeName = L"VOL1";
  // The serial is shown as two groups of four hex digits, "1234-ABCD".
  c.m_volumeSerial = 0x1234ABCD;
  c.m_comment = L"old photos";
  c.m_tag = L"photo family";
  c.m_properties = 0;  // the texts do not look at the bits
  return c;
}

TEST(CatalogColumnText, FieldsOfTheCatalog) {
  Catalog c;
  FillCatalog(c);
  EXPECT_EQ(CatalogColumnText(&c, COL_NAME), L"Backup");
  EXPECT_EQ(CatalogColumnText(&c, COL_TIME), L"2019/12/31 23:59");
  // Capacity and free space are compared with the Catalog's own formatting. They must also differ
  // from each other, since 1000 and 10 differ.
  EXPECT_EQ(CatalogColumnText(&c, COL_CAPACITY), c.GetCapacityText());
  EXPECT_EQ(CatalogColumnText(&c, COL_FREESPACE), c.GetFreeSpaceText());
  EXPECT_NE(CatalogColumnText(&c, COL_CAPACITY), CatalogColumnText(&c, COL_FREESPACE));
  EXPECT_EQ(CatalogColumnText(&c, COL_ROOT), L"/media/disc");
  EXPECT_EQ(CatalogColumnText(&c, COL_VOLUMENAME), L"VOL1");
  EXPECT_EQ(CatalogColumnText(&c, COL_VOLUMESN), L"1234-ABCD");
  EXPECT_EQ(CatalogColumnText(&c, COL_COMMENT), L"old photos");
  EXPECT_EQ(CatalogColumnText(&c, COL_TAG), L"photo family");
}

TEST(CatalogColumnText, ItemKindsNullCatalogAndBadKindsAreEmpty) {
  Catalog c;
  FillCatalog(c);
  // -1 and 74 lie outside the kinds. 10, 19 and 73 are item kinds, and the catalog has no text for
  // those.
  for (int kind : {-1, 10, 19, 73, 74}) EXPECT_EQ(CatalogColumnText(&c, kind), L"") << kind;
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) EXPECT_EQ(CatalogColumnText(nullptr, kind), L"") << kind;
}

TEST(CatalogColumnText, CategoryShowsItsOwnNameWhileADocumentIsOpen) {
  Catalog c;
  FillCatalog(c);
  {
    OpenDocument open;
    auto top = MakeCategory(3);
    top->m_name = L"Photos";
    auto sub = MakeCategory(4);
    sub->m_name = L"2019";
    open.doc().m_rootCategory->AddChild(top);
    top->AddChild(sub);

    // Id 0 matches nothing. Id 4 finds the category nested under Photos, so the lookup searches
    // below the top level. Id 99 matches no category.
    c.m_categoryId = 0;
    EXPECT_EQ(CatalogColumnText(&c, COL_CATEGORY), L"");
    c.m_categoryId = 4;
    EXPECT_EQ(CatalogColumnText(&c, COL_CATEGORY), L"2019");
    c.m_categoryId = 3;
    EXPECT_EQ(CatalogColumnText(&c, COL_CATEGORY), L"Photos");
    c.m_categoryId = 99;
    EXPECT_EQ(CatalogColumnText(&c, COL_CATEGORY), L"");
  }
  // Once the document is closed, the same id that gave "Photos" gives empty text.
  c.m_categoryId = 3;
  EXPECT_EQ(CatalogColumnText(&c, COL_CATEGORY), L"");
}

}  // namespace
