/*
 * Drives the INI load and save of column settings: the three list layouts under [General] and the
 * named column sets under [ColumnSet]. A hdx::ColumnSetting holds kinds in m_columns and, in
 * m_order, indices into m_columns by display position; both end at the first -1, and Shown and
 * ExpectWellFormed read that shape back. Most cases load from parsed text, check what shows, then
 * save, load again and compare.
 */
#include "Main/ColumnSettingsIni.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Main/ColumnDefinitionTable.h"
#include "Main/IniFile.h"

namespace {

using Kinds = std::vector<int>;

// Builds an IniFile from raw file bytes, as a file read from disk would be.
IniFile Parsed(const std::string& bytes) {
  IniFile ini;
  ini.Parse(bytes);
  return ini;
}

// Loads the three lists from keys placed under a [General] header.
ListColumnSettings LoadedLists(const std::string& general) {
  ListColumnSettings lists;
  LoadListColumnSettings(Parsed("[General]\n" + general), lists);
  return lists;
}

// Gives the kinds in display order: it follows m_order up to its first -1 and maps each index
// through m_columns.
Kinds Shown(const hdx::ColumnSetting& list) {
  Kinds kinds;
  for (int position = 0; position < COLUMN_KIND_COUNT && list.m_order[position] != -1; ++position)
    kinds.push_back(list.m_columns[list.m_order[position]]);
  return kinds;
}

// Every column appears once in the order array, which has no gaps.
void ExpectWellFormed(const hdx::ColumnSetting& list) {
  // The column count is the run of m_columns before its first -1.
  int columns = 0;
  while (columns < COLUMN_KIND_COUNT && list.m_columns[columns] != -1) ++columns;
  std::vector<bool> seen(static_cast<size_t>(columns), false);
  for (int position = 0; position < COLUMN_KIND_COUNT; ++position) {
    const int column = list.m_order[position];
    // Past the last column both arrays must hold -1, so nothing stale is left beyond the end.
    if (position >= columns) {
      EXPECT_EQ(-1, column) << "position " << position;
      EXPECT_EQ(-1, list.m_columns[position]) << "column " << position;
      continue;
    }
    // The ASSERT ends this call on an index out of range before that index is used on `seen`.
    ASSERT_TRUE(column >= 0 && column < columns) << "position " << position;
    EXPECT_FALSE(seen[static_cast<size_t>(column)]) << "column " << column << " twice";
    seen[static_cast<size_t>(column)] = true;
  }
}

struct OrderCase {
  const char* name;
  const char* keys;
  Kinds shown;
};

// Keys give each kind's display position. Without a valid position for Name the defaults come
// back. Positions outside 0 to 73 are dropped, a position taken twice goes to the lower kind, and
// the rest close up in order of position. For example Name=5, Attr=30 and Size=70 show Name, Attr,
// Size.
TEST(ColumnSettingsIni, FileListOrder) {
  const OrderCase kCases[] = {
      {"no keys", "", {COL_NAME, COL_SIZE, COL_UPDATETIME}},
      {"stored order", "FileListColumnOrder_Name=1\nFileListColumnOrder_Size=0\n", {COL_SIZE, COL_NAME}},
      {"Name absent, others stored", "FileListColumnOrder_Name=-1\nFileListColumnOrder_MD5=0\n",
       {COL_NAME, COL_SIZE, COL_UPDATETIME}},
      {"Name beyond the array", "FileListColumnOrder_Name=74\nFileListColumnOrder_MD5=0\n",
       {COL_NAME, COL_SIZE, COL_UPDATETIME}},
      {"negative position", "FileListColumnOrder_Name=0\nFileListColumnOrder_Size=-5\n", {COL_NAME}},
      {"position 74 ignored", "FileListColumnOrder_Name=0\nFileListColumnOrder_Size=74\nFileListColumnOrder_Attr=1\n",
       {COL_NAME, COL_ATTR}},
      {"huge position", "FileListColumnOrder_Name=0\nFileListColumnOrder_Size=2147483647\n", {COL_NAME}},
      {"repeated position: lower kind keeps it",
       "FileListColumnOrder_Name=0\nFileListColumnOrder_MD5=1\nFileListColumnOrder_Size=1\n",
       {COL_NAME, COL_SIZE}},
      {"gaps closed", "FileListColumnOrder_Name=5\nFileListColumnOrder_Size=70\nFileListColumnOrder_Attr=30\n",
       {COL_NAME, COL_ATTR, COL_SIZE}},
      {"highest position", "FileListColumnOrder_Name=73\nFileListColumnOrder_Size=0\n", {COL_SIZE, COL_NAME}},
      {"catalog-only kinds not read", "FileListColumnOrder_Name=0\nFileListColumnOrder_Capacity=1\n", {COL_NAME}},
      {"junk text reads as 0", "FileListColumnOrder_Name=x\nFileListColumnOrder_Size=1\n", {COL_NAME, COL_SIZE}},
  };
  for (const OrderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const ListColumnSettings lists = LoadedLists(c.keys);
    EXPECT_EQ(c.shown, Shown(lists.fileList));
    ExpectWellFormed(lists.fileList);

    // What is loaded is saved so that it loads the same again.
    IniFile ini;
    SaveListColumnSettings(ini, lists);
    ListColumnSettings again;
    LoadListColumnSettings(ini, again);
    EXPECT_EQ(c.shown, Shown(again.fileList));
  }
}

// With no keys the item search list shows Name, Catalog and Path. The catalog list drops Size at
// position 2 and closes up to Tag, Name.
TEST(ColumnSettingsIni, SearchResultLists) {
  EXPECT_EQ((Kinds{COL_NAME, COL_CATALOG, COL_PATH}), Shown(LoadedLists("").searchItems));
  const ListColumnSettings lists = LoadedLists(
      "SearchResultColumnOrder_PATH=0\nSearchResultColumnOrder_Name=1\n"
      "SearchResultCatalogColumnOrder_Name=1\nSearchResultCatalogColumnOrder_Tag=0\n"
      "SearchResultCatalogColumnOrder_Size=2\n");
  EXPECT_EQ((Kinds{COL_PATH, COL_NAME}), Shown(lists.searchItems));
  EXPECT_EQ((Kinds{COL_TAG, COL_NAME}), Shown(lists.searchCatalogs));
  ExpectWellFormed(lists.searchCatalogs);
}

// Each list reads widths only for kinds it can show. The file list leaves CATALOG, PATH and
// Capacity at -1, while the search lists take PATH and Capacity.
TEST(ColumnSettingsIni, Widths) {
  const ListColumnSettings lists = LoadedLists(
      "FileListColumnWidth_Name=300\nFileListColumnWidth_CATALOG=80\nFileListColumnWidth_PATH=90\n"
      "FileListColumnWidth_Capacity=70\nSearchResultColumnWidth_PATH=400\n"
      "SearchResultCatalogColumnWidth_Capacity=120\nSearchResultCatalogColumnWidth_Size=50\n");
  EXPECT_EQ(300, lists.fileList.m_widths[COL_NAME]);
  EXPECT_EQ(-1, lists.fileList.m_widths[COL_CATALOG]);
  EXPECT_EQ(-1, lists.fileList.m_widths[COL_PATH]);
  EXPECT_EQ(-1, lists.fileList.m_widths[COL_CAPACITY]);
  EXPECT_EQ(400, lists.searchItems.m_widths[COL_PATH]);
  EXPECT_EQ(120, lists.searchCatalogs.m_widths[COL_CAPACITY]);
  EXPECT_EQ(-1, lists.searchCatalogs.m_widths[COL_SIZE]);
}

// Positions are followed only up to the first entry that is not a column index, here 99. So column
// 2, which sits at position 3, and column 0, which no position names, both give -1.
TEST(ColumnSettingsIni, FindDisplayPositionStopsAtTheFirstGap) {
  hdx::ColumnSetting list;
  list.m_columns[0] = COL_NAME;
  list.m_columns[1] = COL_SIZE;
  list.m_columns[2] = COL_ATTR;
  list.m_order[0] = 1;
  list.m_order[1] = 99;  // not a column
  list.m_order[3] = 2;   // after the gap
  EXPECT_EQ(0, FindDisplayPosition(list, COL_SIZE));
  EXPECT_EQ(-1, FindDisplayPosition(list, COL_NAME));
  EXPECT_EQ(-1, FindDisplayPosition(list, COL_ATTR));
}

// Loads named sets from keys placed under a [ColumnSet] header.
std::vector<hdx::ColumnSettingPtr> LoadedSets(const std::string& section) {
  return LoadColumnSets(Parsed("[ColumnSet]\n" + section));
}

// Without Count the five built-in sets come back, and a zero or negative Count gives none. A Count
// past kMaxColumnSets is capped to it. Sets with no keys of their own load empty, with their first
// column at -1.
TEST(ColumnSettingsIni, NamedSetCount) {
  EXPECT_EQ(5u, LoadedSets("").size());
  EXPECT_EQ(0u, LoadedSets("Count=0\n").size());
  EXPECT_EQ(0u, LoadedSets("Count=-7\n").size());
  const auto two = LoadedSets("Count=2\n");
  ASSERT_EQ(2u, two.size());
  EXPECT_EQ(-1, two[1]->m_columns[0]);
  EXPECT_EQ(static_cast<size_t>(kMaxColumnSets), LoadedSets("Count=2000000000\n").size());
}

// The three comma lists are walked in step, one column per step. In set 0, NoSuchKey is dropped
// along with its order 1 and width 200. In set 1 the empties go first, leaving Name/size/Attr/MD5,
// 7/8/9 and -1/5/x. Then size fails to match and takes 8 and 5 with it, x reads as 0, and the
// width list runs out before MD5.
TEST(ColumnSettingsIni, NamedSetPieces) {
  const auto sets = LoadedSets(
      "Count=3\n"
      "ColumnSet_0_name=mine\n"
      "ColumnSet_0_column=Name, NoSuchKey ,Size\n"
      "ColumnSet_0_order=0,1,2\n"
      "ColumnSet_0_width=100,200,300\n"
      "ColumnSet_1_column=Name,,size,Attr,MD5\n"
      "ColumnSet_1_order= 7 ,,8,9\n"
      "ColumnSet_1_width=-1,5,x\n"
      "ColumnSet_2_column=Name\n");
  ASSERT_EQ(3u, sets.size());
  EXPECT_EQ(L"mine", sets[0]->m_name);
  EXPECT_EQ((Kinds{COL_NAME, COL_SIZE, -1}), Kinds(sets[0]->m_columns.begin(), sets[0]->m_columns.begin() + 3));
  EXPECT_EQ((Kinds{0, 2, -1}), Kinds(sets[0]->m_order.begin(), sets[0]->m_order.begin() + 3));
  EXPECT_EQ((Kinds{100, 300, -1}), Kinds(sets[0]->m_widths.begin(), sets[0]->m_widths.begin() + 3));
  // Empty pieces are skipped; keys match exactly; the walk ends with the
  // shortest text.
  EXPECT_EQ((Kinds{COL_NAME, COL_ATTR, -1}), Kinds(sets[1]->m_columns.begin(), sets[1]->m_columns.begin() + 3));
  EXPECT_EQ((Kinds{7, 9}), Kinds(sets[1]->m_order.begin(), sets[1]->m_order.begin() + 2));
  EXPECT_EQ((Kinds{-1, 0}), Kinds(sets[1]->m_widths.begin(), sets[1]->m_widths.begin() + 2));
  EXPECT_EQ(-1, sets[2]->m_columns[0]);
}

// A hundred pieces are offered and the same key may repeat. Only the first 74 are kept, so slot 73
// holds Name with order 73.
TEST(ColumnSettingsIni, NamedSetHoldsAtMost74Columns) {
  std::string columns, numbers;
  for (int i = 0; i < 100; ++i) {
    columns += std::string(i ? "," : "") + "Name";
    numbers += std::string(i ? "," : "") + std::to_string(i);
  }
  const auto sets = LoadedSets("Count=1\nColumnSet_0_column=" + columns + "\nColumnSet_0_order=" + numbers +
                               "\nColumnSet_0_width=" + numbers + "\n");
  ASSERT_EQ(1u, sets.size());
  EXPECT_EQ(COL_NAME, sets[0]->m_columns[73]);
  EXPECT_EQ(73, sets[0]->m_order[73]);
}

// Built-in set 1 holds six columns in order 0 to 5. A width set to 77 is saved among -1s, and
// every set, the empty one too, must load back equal field by field.
TEST(ColumnSettingsIni, NamedSetsRoundTrip) {
  std::vector<hdx::ColumnSettingPtr> sets = MakeBuiltInColumnSets();
  sets[1]->m_widths[2] = 77;
  sets.push_back(std::make_shared<hdx::ColumnSetting>());  // an empty set stays
  IniFile ini;
  SaveColumnSets(ini, sets);
  EXPECT_EQ(L"Name,CRC32,MD5,SHA1,SHA2_256,SHA2_512", ini.GetString(L"ColumnSet", L"ColumnSet_1_column", L""));
  EXPECT_EQ(L"0,1,2,3,4,5", ini.GetString(L"ColumnSet", L"ColumnSet_1_order", L""));
  EXPECT_EQ(L"-1,-1,77,-1,-1,-1", ini.GetString(L"ColumnSet", L"ColumnSet_1_width", L""));

  const auto back = LoadColumnSets(ini);
  ASSERT_EQ(sets.size(), back.size());
  for (size_t n = 0; n < sets.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(sets[n]->m_name, back[n]->m_name);
    EXPECT_EQ(sets[n]->m_columns, back[n]->m_columns);
    EXPECT_EQ(sets[n]->m_order, back[n]->m_order);
    EXPECT_EQ(sets[n]->m_widths, back[n]->m_widths);
  }
}

}  // namespace
