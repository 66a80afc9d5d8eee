/*
 * Checks that InsertCatalogListRow fills one list row per catalog with its formatted texts and
 * keeps the catalog id as item data. It also checks that SortCatalogList reorders the rows by the
 * column given, in the direction held in a hdx::CatalogListSortRecord.
 */
#include "View/CatalogListControl.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/HDXDoc.h"
#include "View/CustomListCtrl.h"
#include "ui/support/GuiTest.h"

namespace {

// One catalog's name, disk total and volume serial, used to build the three fixture rows.
struct CatalogSpec {
  const wchar_t* name;
  uint64_t total;
  uint32_t serial;
};

TEST(CatalogListControl, RowsCarryTheCatalogTextsAndIdAndSortByColumn) {
  HDXDoc doc;
  const CatalogSpec specs[] = {{L"beta", 3000, 0x12345678}, {L"Alpha", 1000000, 1}, {L"gamma", 20, 0xABCD0000}};
  for (const CatalogSpec& s : specs) {
    hdx::CatalogPtr c = doc.CreateCatalog();
    c->m_name = s.name;
    c->m_diskTotal = s.total;
    c->m_volumeSerial = s.serial;
    c->m_rootPath = L"/media/disc";
    c->m_time.wYear = 2024;
    c->m_time.wMonth = 3;
    c->m_time.wDay = 5;
    c->m_time.wHour = 7;
    c->m_time.wMinute = 8;
    doc.AddCatalog(c);
  }
  auto* frame = new wxFrame(nullptr, wxID_ANY, "catalogs");
  auto* list = new CCustomListCtrl(frame);
  // Gives the list hdx::kCatalogListColumns columns before any row goes in; the checks below read
  // columns 0 to 6.
  for (int column = 0; column < hdx::kCatalogListColumns; ++column) list->AppendColumn(L"c", ColumnAlign::Left, 60);
  for (const hdx::CatalogPtr& c : doc.m_catalogs) {
    const int end = static_cast<int>(list->GetItemCount());
    // Each call appends at the current end and returns that index, so the rows follow the document
    // order beta, Alpha, gamma.
    EXPECT_EQ(end, InsertCatalogListRow(end, *c, nullptr, *list));
  }
  ASSERT_EQ(3, list->GetItemCount());
  EXPECT_EQ(L"beta", list->GetItemText(0, 0).ToStdWstring());
  // The time is shown as yyyy/mm/dd hh:mm, the total with thousands separators, and serial
  // 0x12345678 as "1234-5678"; column 3 stays empty for these catalogs.
  EXPECT_EQ(L"2024/03/05 07:08", list->GetItemText(0, 1).ToStdWstring());
  EXPECT_EQ(L"3,000", list->GetItemText(0, 2).ToStdWstring());
  EXPECT_EQ(L"", list->GetItemText(0, 3).ToStdWstring());
  EXPECT_EQ(L"/media/disc", list->GetItemText(0, 4).ToStdWstring());
  EXPECT_EQ(L"1234-5678", list->GetItemText(0, 6).ToStdWstring());
  EXPECT_EQ(doc.m_catalogs[0]->m_id, list->GetItemData(0));

  auto names = [&] {
    std::vector<std::wstring> out;
    for (long row = 0; row < list->GetItemCount(); ++row) out.push_back(list->GetItemText(row).ToStdWstring());
    return out;
  };
  hdx::CatalogListSortRecord record{&doc, 1};
  SortCatalogList(*list, 0, record);  // A to Z folded
  EXPECT_EQ((std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}), names());
  // Ascending by total: gamma 20, then beta 3000, then Alpha 1000000.
  SortCatalogList(*list, 2, record);
  EXPECT_EQ((std::vector<std::wstring>{L"gamma", L"beta", L"Alpha"}), names());
  record.ascending = 0;
  // Descending by serial: gamma 0xABCD0000 comes before beta 0x12345678, which comes before Alpha
  // 1.
  SortCatalogList(*list, 6, record);
  EXPECT_EQ((std::vector<std::wstring>{L"gamma", L"beta", L"Alpha"}), names());
  // Descending by the case-folded name also puts gamma first and Alpha last.
  SortCatalogList(*list, 0, record);
  EXPECT_EQ((std::vector<std::wstring>{L"gamma", L"beta", L"Alpha"}), names());
  frame->Destroy();
  guitest::Pump(1);
}

}  // namespace
