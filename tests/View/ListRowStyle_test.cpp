#include "View/ListRowStyle.h"

#include <gtest/gtest.h>

namespace {

const ListRowColors kColors{{MakeRgb(1, 0, 0), MakeRgb(2, 0, 0)},
                            {MakeRgb(3, 0, 0), MakeRgb(4, 0, 0)},
                            {MakeRgb(5, 0, 0), MakeRgb(6, 0, 0)}};

TEST(ListRowStyle, EvenRowsStartAtZero) {
  EXPECT_EQ(kColors.even, RowColorsFor(0, false, kColors));
  EXPECT_EQ(kColors.odd, RowColorsFor(1, false, kColors));
  EXPECT_EQ(kColors.even, RowColorsFor(999998, false, kColors));
  EXPECT_EQ(kColors.odd, RowColorsFor(999999, false, kColors));
  EXPECT_EQ(kColors.selected, RowColorsFor(1, true, kColors));
}

TEST(ListRowStyle, WhenARowIsDrawnSelected) {
  struct Case {
    bool selected, focus, always, dropTarget, drawn;
  };
  const Case cases[] = {
      {true, true, false, false, true},
      {true, false, false, false, false},  // an inactive program shows row colours
      {true, false, true, false, true},    // unless the list always shows its selection
      {false, true, true, false, false},
      {false, false, false, true, true},   // the drop target always
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.drawn, IsRowDrawnSelected(c.selected, c.focus, c.always, c.dropTarget))
        << c.selected << c.focus << c.always << c.dropTarget;
  }
}

TEST(ListRowStyle, RowHeight) {
  EXPECT_EQ(23, ListRowHeight(20, 16, 3));
  EXPECT_EQ(19, ListRowHeight(12, 16, 3));
  EXPECT_EQ(16, ListRowHeight(12, 16, 0));
  EXPECT_EQ(12, ListRowHeight(12, 0, 0));
}

TEST(ListRowStyle, CellTextSpan) {
  // No icon column: the text starts 4 pixels right of the column edge.
  CellTextSpan plain = CellTextSpanFor(100, 80, false, 16);
  EXPECT_EQ(104, plain.left);
  EXPECT_EQ(176, plain.right);
  EXPECT_EQ(-1, plain.iconLeft);
  // The icon column moves the text past the icon and its gap.
  CellTextSpan icon = CellTextSpanFor(100, 80, true, 16);
  EXPECT_EQ(104, icon.iconLeft);
  EXPECT_EQ(124, icon.left);
  EXPECT_EQ(176, icon.right);
  // Without an image list the icon column is a plain column.
  EXPECT_EQ(104, CellTextSpanFor(100, 80, true, 0).left);
  // A column narrower than its insets leaves no room.
  CellTextSpan narrow = CellTextSpanFor(0, 6, false, 0);
  EXPECT_LE(narrow.right, narrow.left);
}

}  // namespace
