/*
 * Checks the rows of the search-target list for items (target 0) and for catalogs (target 1), and
 * the mapping between ticks on those rows and SearchOptions switches in both directions. Item rows
 * start with three kind rows and continue with the item columns, while catalog rows are the first
 * ten columns. Applying ticks for one target changes only the switches that target shows a row
 * for, and reading the ticks back gives the same vector.
 */
#include "Search/SearchTargetRows.h"

#include <gtest/gtest.h>

#include "Main/ColumnDefinitionTable.h"

namespace {

TEST(SearchTargetRows, ItemRowsAreTheKindRowsThenTheItemColumns) {
  const std::vector<SearchTargetRow> rows = SearchTargetRows(0);
  ASSERT_EQ(3u + 3 + 64, rows.size());  // kinds 0, 1, 8 and 10 to 73
  EXPECT_STREQ(L"ファイル", rows[0].label);
  EXPECT_EQ(SearchOptions::kFiles, rows[0].switchIndex);
  EXPECT_STREQ(L"フォルダ", rows[1].label);
  EXPECT_EQ(SearchOptions::kFolders, rows[1].switchIndex);
  EXPECT_STREQ(L"アーカイブ内", rows[2].label);
  EXPECT_EQ(SearchOptions::kInsideArchives, rows[2].switchIndex);
  EXPECT_EQ(SearchOptions::kFirstColumn + COL_NAME, rows[3].switchIndex);
  EXPECT_STREQ(ColumnDefinitionTable[COL_NAME].m_label, rows[3].label);
  EXPECT_EQ(SearchOptions::kFirstColumn + COL_TIME, rows[4].switchIndex);
  EXPECT_EQ(SearchOptions::kFirstColumn + COL_COMMENT, rows[5].switchIndex);
  EXPECT_EQ(SearchOptions::kFirstColumn + COL_SIZE, rows[6].switchIndex);
  EXPECT_EQ(SearchOptions::kFirstColumn + COL_EXIF_GPS_MAPDATUM, rows.back().switchIndex);
}

TEST(SearchTargetRows, CatalogRowsAreTheCatalogColumns) {
  const std::vector<SearchTargetRow> rows = SearchTargetRows(1);
  ASSERT_EQ(10u, rows.size());
  // Catalog row k is the switch of column k, which is why catalogTicks below can be indexed by
  // column kind.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(SearchOptions::kFirstColumn + k, rows[k].switchIndex);
}

// Ticks become switches; archives follow files; a switch the target shows
// no row for keeps its value.
TEST(SearchTargetRows, TicksSetTheSwitchesAndKeepTheUnshownOnes) {
  SearchOptions options;
  // Every switch starts at 1 so that any switch the ticks touch shows up as a change. Archives
  // start at 0 to show that the files tick sets them.
  for (int32_t& s : options.m_switches) s = 1;
  options.m_switches[SearchOptions::kArchives] = 0;
  std::vector<bool> ticks(SearchTargetRows(0).size(), false);
  ticks[0] = true;  // files
  ticks[2] = true;  // inside archives
  ticks[3] = true;  // name
  ApplySearchTargetTicks(0, ticks, options);
  // Case, width and the other unshown switches are untouched, while the target switch is set to
  // items because item ticks were applied.
  EXPECT_EQ(1, options.m_switches[SearchOptions::kIgnoreCase]);  // left alone
  EXPECT_EQ(1, options.m_switches[SearchOptions::kIgnoreWidth]);
  EXPECT_EQ(0, options.m_switches[SearchOptions::kTargetCatalogs]);
  EXPECT_EQ(1, options.m_switches[SearchOptions::kFiles]);
  EXPECT_EQ(0, options.m_switches[SearchOptions::kFolders]);
  // No row is shown for archives, so they copy the files tick and go from 0 to 1.
  EXPECT_EQ(1, options.m_switches[SearchOptions::kArchives]);
  EXPECT_EQ(1, options.m_switches[SearchOptions::kInsideArchives]);
  EXPECT_EQ(1, options.Column(COL_NAME));
  for (const ColumnDefinition& column : ColumnDefinitionTable) {
    const int k = column.m_kind;
    if (k == COL_NAME) continue;
    // Catalog-only kinds keep their 1; item kinds follow their ticks (off).
    EXPECT_EQ(column.m_forItems && column.m_enabled ? 0 : 1, options.Column(k)) << k;
  }
  // Reading the ticks back must give exactly the ticks that were applied.
  EXPECT_EQ(ticks, SearchTargetTicks(0, options));

  std::vector<bool> catalogTicks(10, false);
  catalogTicks[COL_TAG] = true;
  // Applying catalog ticks switches the target to catalogs and clears the name column, whose tick
  // is false here.
  ApplySearchTargetTicks(1, catalogTicks, options);
  EXPECT_EQ(1, options.m_switches[SearchOptions::kTargetCatalogs]);
  EXPECT_EQ(1, options.Column(COL_TAG));
  EXPECT_EQ(0, options.Column(COL_NAME));
  EXPECT_EQ(catalogTicks, SearchTargetTicks(1, options));
  // The item-only rows come back as the item search left them (the name
  // row is the catalogs' too).
  const std::vector<bool> back = SearchTargetTicks(0, options);
  // Only the three kind rows are compared, because the catalog ticks cleared the shared name row.
  for (size_t r = 0; r < 3; ++r) EXPECT_EQ(ticks[r], back[r]) << r;
  EXPECT_EQ(1, options.m_switches[SearchOptions::kArchives]);
  // A tick vector that is too short counts its missing rows as off, so an empty one clears the
  // tag.
  ApplySearchTargetTicks(1, {}, options);  // missing ticks are off
  EXPECT_EQ(0, options.Column(COL_TAG));
}

}  // namespace
