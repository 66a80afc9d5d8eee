/*
 * Tests turning an item or a catalog into label and value rows, and laying out pictures, an icon
 * and those rows in a panel. LayOutProperties takes the client size, the row height, the picture
 * sizes and the label and value text widths, and returns rectangles, a content width and a scroll
 * flag. HitIndex finds which rectangle holds a point.
 */
#include "View/PropertyPanelModel.h"

#include <gtest/gtest.h>

#include "Catalog/CatalogExtension.h"
#include "View/FileListFixture.h"
#include "support/scoped_time_zone.h"

namespace {

using namespace hdx;

std::vector<std::wstring> Labels(const std::vector<PropertyRow>& rows) {
  std::vector<std::wstring> out;
  for (const auto& r : rows) out.push_back(r.first);
  return out;
}

TEST(PropertyPanelModel, ItemRows) {
  // The rows are built under one fixed time zone, so the Update Time row does not depend on the
  // machine's zone.
  hdxtest::ScopedTimeZone tz("Asia/Tokyo");
  viewtest::FileListDoc f;
  EXPECT_EQ(Labels(ItemPropertyRows(*f.readme)),
            (std::vector<std::wstring>{L"Name", L"Size", L"Attr", L"Update Time", L"Comment"}));
  const auto rows = ItemPropertyRows(*f.photo);
  EXPECT_EQ(Labels(rows), (std::vector<std::wstring>{L"Name", L"Size", L"Attr", L"Update Time", L"Comment", L"MD5",
                                                     L"CRC32"}));
  EXPECT_EQ(rows[0].second, L"photo.jpg");
  EXPECT_EQ(rows[4].second, L"");
  EXPECT_EQ(rows[6].second, L"3610a686");
  // A CRC32 given in upper case is shown in lower case. With only a CRC, one CRC32 row is added
  // and no MD5 row.
  f.readme->SetCrc32(L"0000ABCD");
  const auto crcOnly = ItemPropertyRows(*f.readme);
  ASSERT_EQ(crcOnly.size(), 6u);
  EXPECT_EQ(crcOnly[5], (PropertyRow{L"CRC32", L"0000abcd"}));
}

TEST(PropertyPanelModel, CatalogRowsWithCategoryAndDvdRecords) {
  viewtest::FileListDoc f;
  EXPECT_EQ(Labels(CatalogPropertyRows(*f.catalog, &f.doc)),
            (std::vector<std::wstring>{L"Name", L"Time", L"Capacity", L"Free Space", L"Root", L"Volume Label",
                                       L"Volume SN", L"Comment", L"Tag"}));
  auto top = f.doc.NewCategory();
  top->m_name = L"Media";
  f.doc.GetRootCategory()->AddChild(top);
  auto child = f.doc.NewCategory();
  child->m_name = L"DVD";
  top->AddChild(child);
  // Once the catalog has a category, a Category row showing the path Media/DVD is put in at index
  // 4, and Root moves to index 5.
  f.catalog->m_categoryId = child->m_id;
  DvdPhysicalFormatInfo phys;
  phys.BookType = 0xA;
  phys.EndDataSector = 0x2FFFF;
  phys.BCA = 1;
  auto physExt = std::make_shared<CatalogExtensionDvdPhysicalFormatInfo>();
  physExt->m_block = phys.Pack();
  f.catalog->AddExtension(physExt);
  DvdPreRecordedInfo pre;
  pre.ManufacturerId = {'M', 'K', 'M', 0, 'X'};
  auto preExt = std::make_shared<CatalogExtensionDvdPreRecordedInfoInLeadIn>();
  preExt->m_block = pre.Pack();
  f.catalog->AddExtension(preExt);

  const auto rows = CatalogPropertyRows(*f.catalog, &f.doc);
  // That is nine base rows plus Category, 13 rows for the physical format record and 9 for the
  // pre-recorded record.
  ASSERT_EQ(rows.size(), 10u + 13u + 9u);
  EXPECT_EQ(rows[4].first, L"Category");
  EXPECT_EQ(rows[4].second, L"Media/DVD");
  EXPECT_EQ(rows[5], (PropertyRow{L"Root", L"Photos\\2011"}));
  EXPECT_EQ(rows[7], (PropertyRow{L"Volume SN", L"1234-5678"}));
  // Record values are shown as lower-case hex followed by "h".
  EXPECT_EQ(rows[10], (PropertyRow{L"Book Verseion", L"0h"}));
  EXPECT_EQ(rows[11], (PropertyRow{L"Book Type", L"ah"}));
  EXPECT_EQ(rows[20], (PropertyRow{L"End Data Sector", L"2ffffh"}));
  EXPECT_EQ(rows[22], (PropertyRow{L"BCA", L"1h"}));
  // The manufacturer ID ends at its zero byte, so the X after it is not shown.
  EXPECT_EQ(rows.back(), (PropertyRow{L"Manufacturer ID", L"MKM"}));
}

TEST(PropertyPanelModel, LayoutPicturesBesideOrAboveRows) {
  PropertyLayoutInput in;
  in.clientWidth = 800;
  in.clientHeight = 200;
  in.rowHeight = 20;
  in.pictures = {{300, 200}, {0, 0}, {100, 50}};
  in.textWidths = std::vector<std::pair<int, int>>(9, {40, 100});
  const PropertyLayout out = LayOutProperties(in);
  ASSERT_EQ(out.pictures.size(), 3u);
  // 300 x 200 fits a 150 box at factor 0.5, which gives 150 x 100 centred at y 8 + (150 - 100) / 2
  // = 33. The hit rectangle is the picture grown by 4 on each side.
  EXPECT_EQ(out.pictures[0].box, (PixelRect{8, 8, 150, 150}));
  EXPECT_EQ(out.pictures[0].picture, (PixelRect{8, 33, 150, 100}));
  EXPECT_EQ(out.pictures[0].hit, (PixelRect{4, 29, 158, 108}));
  EXPECT_EQ(out.pictures[1].hit.width, 0);  // a failed slot
  // Each slot takes its picture width plus 12, and the box sits 4 inside the slot. The failed slot
  // still takes 12, so slot 2 starts at 4 + 162 + 12 and its box at 182.
  EXPECT_EQ(out.pictures[2].box.x, 4 + 162 + 12 + 4);
  EXPECT_EQ(out.pictures[2].box.width, 100);
  // Rows start beside the pictures, 4 right of 4 + 162 + 12 + 112 + 4;
  // 9 rows of 20 pixels fit in the 192 - 4 high area.
  ASSERT_EQ(out.rows.size(), 9u);
  // Each text width gets 16 added: the label is 40 + 16 = 56 wide, and the value starts at 298 +
  // 56 with a width of 100 + 16.
  EXPECT_EQ(out.rows[0].label, (PixelRect{298, 4, 56, 20}));
  EXPECT_EQ(out.rows[0].value, (PixelRect{354, 4, 116, 20}));
  EXPECT_EQ(out.rows[8].label.y, 4 + 8 * 20);
  EXPECT_FALSE(out.scroll);

  // Narrow: less than 100 pixels right of the pictures puts the rows below.
  in.clientWidth = 350;
  in.clientHeight = 400;
  const PropertyLayout narrow = LayOutProperties(in);
  EXPECT_EQ(narrow.rows[0].label.x, 8);
  // Below the pictures, the first row starts at x 8 and at y 4 + 150 + 8, under the tallest box.
  EXPECT_EQ(narrow.rows[0].label.y, 4 + 150 + 8);
  EXPECT_TRUE(narrow.scroll == (350 < narrow.contentWidth));

  // Rows fill columns top to bottom; a narrow panel scrolls.
  PropertyLayoutInput rowsOnly;
  rowsOnly.clientWidth = 200;
  rowsOnly.clientHeight = 48;
  rowsOnly.rowHeight = 20;
  // Only two 20-pixel rows fit in 48, so row 2 starts a second column. That column sits past the
  // first label (30 + 16), the widest value of the first column (20 + 16) and a gap of 4.
  rowsOnly.textWidths = {{10, 20}, {30, 5}, {12, 40}};
  const PropertyLayout cols = LayOutProperties(rowsOnly);
  ASSERT_EQ(cols.rows.size(), 3u);
  EXPECT_EQ(cols.rows[1].label, (PixelRect{8, 24, 46, 20}));
  EXPECT_EQ(cols.rows[2].label, (PixelRect{8 + 46 + 36 + 4, 4, 28, 20}));
  EXPECT_EQ(cols.contentWidth, 4 + (46 + 36 + 4) + (28 + 56 + 4) + 4);
  EXPECT_FALSE(cols.scroll);
  rowsOnly.clientWidth = 100;
  // The same 182-pixel content does not fit a 100-pixel client, so the panel scrolls.
  EXPECT_TRUE(LayOutProperties(rowsOnly).scroll);

  PropertyLayoutInput icon;
  icon.clientWidth = 400;
  icon.clientHeight = 300;
  icon.icon = true;
  EXPECT_EQ(LayOutProperties(icon).iconSquare, (PixelRect{4, 4, 64, 64}));
  icon.clientHeight = 30;
  // A 30-pixel-high client shrinks the 64-pixel icon square to 32.
  EXPECT_EQ(LayOutProperties(icon).iconSquare.width, 32);
  EXPECT_EQ(HitIndex({{0, 0, 10, 10}, {0, 0, 0, 0}, {20, 0, 5, 5}}, 21, 1), 2);
  // Only the last entry holds (21, 1), and the zero-size entry never hits. A rectangle does not
  // hold its right edge, so x 10 misses the 10-wide rectangle.
  EXPECT_EQ(HitIndex({{0, 0, 10, 10}}, 10, 1), -1);
}

}  // namespace
