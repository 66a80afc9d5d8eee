// The rules the owner-drawn report list paints its rows by, kept apart from
// the window so they are tested without a display.
#pragma once

#include "Main/ColorSet.h"

struct ListRowColors {
  ColorPair odd;       // rows whose index has bit 0 set
  ColorPair even;      // the others, row 0 among them
  ColorPair selected;  // rows drawn as selected
};

// A selected row is drawn as selected only while some window of the
// program has the keyboard focus, unless the list always shows its
// selection; the drop target always is.
bool IsRowDrawnSelected(bool selected, bool programHasFocus, bool showSelectionAlways, bool dropTarget);

// The colours of a row before the list's colour hook sees it; the hook is
// asked only for rows not drawn as selected.
ColorPair RowColorsFor(long row, bool drawnSelected, const ListRowColors& colors);

// The height of every row: the font's height or the minimum, whichever is
// greater, plus the extra spacing.
int ListRowHeight(int fontHeight, int minimumHeight, int extraSpacing);

// Pixels between a cell's edges and its content, and between the icon and
// the text.
constexpr int kListCellInset = 4;
constexpr int kListIconGap = 4;

// Where a cell's text may go: the cell less the insets, and, in the icon
// column with an image list, less the image and its gap. Left and right
// edges in the row's coordinates; `right` may fall left of `left` in a
// narrow column, which leaves no room.
struct CellTextSpan {
  int left = 0;
  int right = 0;
  int iconLeft = -1;  // -1: no icon drawn
};
CellTextSpan CellTextSpanFor(int cellLeft, int cellWidth, bool iconColumn, int iconWidth);
