/*
 * Tests the file list's column helpers: keeping slots in a ColumnSetting, moving the sort column
 * when a column goes, building and reading the column menu, storing and fitting widths, and
 * thumbnail display sizes. Slots hold column kinds in shown order, while widths are indexed by
 * kind.
 */
#include "View/FileListColumns.h"

#include <gtest/gtest.h>

namespace {

using namespace hdx;

// The first slots hold the given kinds, each with its own slot as its order. Later slots stay as
// ColumnSetting starts them.
ColumnSetting Setting(std::initializer_list<int> kinds) {
  ColumnSetting s;
  int i = 0;
  for (int kind : kinds) {
    s.m_columns[static_cast<size_t>(i)] = kind;
    s.m_order[static_cast<size_t>(i)] = i;
    ++i;
  }
  return s;
}

TEST(FileListColumns, SlotOperations) {
  ColumnSetting s = Setting({COL_NAME, COL_SIZE, COL_UPDATETIME, COL_MD5});
  // Widths are indexed by kind, not slot, so a removal elsewhere leaves this one alone.
  s.m_widths[COL_SIZE] = 70;
  EXPECT_EQ(UsedColumnSlots(s), 4);
  EXPECT_EQ(SlotOfKind(s, COL_UPDATETIME), 2);
  EXPECT_EQ(SlotOfKind(s, COL_COMMENT), -1);

  // Removing slot 1 shifts later kinds down one and frees the end: slot 73 reads -1. Every order
  // entry is reset to -1.
  ASSERT_TRUE(RemoveColumnSlot(s, 1));
  EXPECT_EQ(UsedColumnSlots(s), 3);
  EXPECT_EQ(s.m_columns[1], COL_UPDATETIME);
  EXPECT_EQ(s.m_columns[2], COL_MD5);
  EXPECT_EQ(s.m_columns[73], -1);
  for (int o : s.m_order) EXPECT_EQ(o, -1);
  EXPECT_EQ(s.m_widths[COL_SIZE], 70);  // other widths stay
  // Slot 3 is now past the used slots, so the removal fails.
  EXPECT_FALSE(RemoveColumnSlot(s, 3));

  // The new kind takes the first free slot and gets that slot as its order.
  EXPECT_EQ(AddColumnKind(s, COL_COMMENT), 3);
  EXPECT_EQ(s.m_order[3], 3);
  EXPECT_EQ(AddColumnKind(s, COL_COMMENT), -1);  // shown already
  // Kind 74 is refused.
  EXPECT_EQ(AddColumnKind(s, 74), -1);
}

TEST(FileListColumns, SortColumnFollowsItsKindWhenAColumnGoes) {
  // A sort on slot 3 moves to 2 when slot 1 goes, a sort on an earlier slot stays, and a sort on
  // the removed slot gives -1.
  EXPECT_EQ(SortColumnAfterRemoval(3, 1), 2);
  EXPECT_EQ(SortColumnAfterRemoval(0, 1), 0);
  EXPECT_EQ(SortColumnAfterRemoval(1, 1), -1);
}

TEST(FileListColumns, MenuEntriesAndChoices) {
  const ColumnSetting s = Setting({COL_NAME, COL_SIZE});
  auto set = std::make_shared<ColumnSetting>(Setting({COL_NAME, COL_COMMENT}));
  set->m_name = L"Mine";
  const std::vector<ColumnSettingPtr> sets{set};
  const auto menu = BuildColumnMenu(s, sets);
  // One entry per set, then customize, then a separator, then one submenu per column group.
  ASSERT_EQ(menu.size(), 3u + COLUMN_GROUP_COUNT);
  EXPECT_EQ(menu[0].label, L"Mine");
  // With one set, id 1 picks it, 2 is customize, 0 is the separator, and column entries use 3 plus
  // their kind.
  EXPECT_EQ(menu[0].id, 1);
  EXPECT_EQ(menu[1].label, L"カスタマイズ...");
  EXPECT_EQ(menu[1].id, 2);
  EXPECT_EQ(menu[2].id, 0);
  EXPECT_TRUE(menu[2].label.empty());
  EXPECT_EQ(menu[3].label, std::wstring(ColumnGroupLabels[0]));
  const auto& standard = menu[3].submenu;
  ASSERT_FALSE(standard.empty());
  EXPECT_EQ(standard[0].id, 3 + COL_NAME);
  EXPECT_FALSE(standard[0].enabled);  // the shown name cannot be removed
  EXPECT_TRUE(standard[0].checked);
  bool sizeChecked = false;
  for (const auto& e : standard) {
    if (e.id == 3 + COL_SIZE) sizeChecked = e.checked;
  }
  EXPECT_TRUE(sizeChecked);

  // The separator's id maps to no action.
  EXPECT_EQ(InterpretColumnMenu(0, s, 1).kind, ColumnMenuChoice::kNone);
  EXPECT_EQ(InterpretColumnMenu(1, s, 1).kind, ColumnMenuChoice::kSet);
  EXPECT_EQ(InterpretColumnMenu(2, s, 1).kind, ColumnMenuChoice::kCustomize);
  const ColumnMenuChoice remove = InterpretColumnMenu(3 + COL_SIZE, s, 1);
  // A shown column's entry removes it, and index carries the kind.
  EXPECT_EQ(remove.kind, ColumnMenuChoice::kRemove);
  EXPECT_EQ(remove.index, COL_SIZE);
  const ColumnMenuChoice add = InterpretColumnMenu(3 + COL_COMMENT, s, 1);
  EXPECT_EQ(add.kind, ColumnMenuChoice::kAdd);
  // The name entry, disabled in the menu, does nothing.
  EXPECT_EQ(InterpretColumnMenu(3 + COL_NAME, s, 1).kind, ColumnMenuChoice::kNone);
}

TEST(FileListColumns, WidthsStoredAndApplied) {
  ColumnSetting s = Setting({COL_NAME, COL_SIZE, COL_COMMENT});
  s.m_widths[COL_COMMENT] = -1;
  s.m_widths[COL_SIZE] = 60;
  s.m_widths[COL_NAME] = 0;
  // Each shown slot gets its kind's stored width, including the 0 and -1 values, unchanged.
  EXPECT_EQ(LayoutWidths(s), (std::vector<int>{0, 60, -1}));
  // New widths come in slot order and are written to each slot's kind.
  StoreColumnWidths(s, {210, 80, 120});
  EXPECT_EQ(s.m_widths[COL_NAME], 210);
  EXPECT_EQ(s.m_widths[COL_SIZE], 80);
  EXPECT_EQ(s.m_widths[COL_COMMENT], 120);
  ApplyColumnSet(s, Setting({COL_NAME}));
  EXPECT_EQ(UsedColumnSlots(s), 1);
}

TEST(FileListColumns, AutoSizeAndNameFit) {
  const std::vector<int> widths{40, 90, 10};
  auto measure = [&](long row) { return widths[static_cast<size_t>(row)]; };
  // The widest row is 90: the name column adds 24 to give 114, size adds 8 to give 98, and zero
  // rows give 20.
  EXPECT_EQ(AutoSizeColumnWidth(COL_NAME, 3, measure), 114);
  EXPECT_EQ(AutoSizeColumnWidth(COL_SIZE, 3, measure), 98);
  EXPECT_EQ(AutoSizeColumnWidth(COL_SIZE, 0, measure), 20);

  // A positive setting is used as is. Both -1 and -2 fit the widest name plus 32 (100 gives 132),
  // but -2 never goes below the current width. An unknown widest gives 200, or a nonzero current
  // for -2. -3 gives 0.
  const struct {
    int setting, widest, current, width;
  } cases[] = {
      {150, 300, 80, 150}, {-1, 100, 500, 132}, {-2, 100, 500, 500}, {-2, 100, 50, 132},
      {-1, -1, 80, 200},   {-2, -1, 0, 200},    {-2, -1, 90, 90},    {-3, 100, 80, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitNameColumnWidth(c.setting, c.widest, c.current), c.width) << c.setting << " " << c.widest;
  }
}

TEST(FileListColumns, ThumbScale) {
  // 150 scaled by the percent, with the fraction dropped: 101% gives 151.5, shown as 151.
  const struct {
    unsigned percent;
    int size;
  } cases[] = {{50, 75}, {100, 150}, {101, 151}, {120, 180}, {150, 225}};
  for (const auto& c : cases) EXPECT_EQ(ThumbDisplaySize(c.percent), c.size) << c.percent;
}

}  // namespace
