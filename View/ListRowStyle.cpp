/*
 * Small rules for painting report rows: which rows show as selected, their colours, their height,
 * and where a cell's text and icon go.
 */
#include "View/ListRowStyle.h"

#include <algorithm>

bool IsRowDrawnSelected(bool selected, bool programHasFocus, bool showSelectionAlways, bool dropTarget) {
  return (selected && (programHasFocus || showSelectionAlways)) || dropTarget;
}

ColorPair RowColorsFor(long row, bool drawnSelected, const ListRowColors& colors) {
  if (drawnSelected) return colors.selected;
  return (row & 1) ? colors.odd : colors.even;
}

int ListRowHeight(int fontHeight, int minimumHeight, int extraSpacing) {
  return std::max(fontHeight, minimumHeight) + extraSpacing;
}

CellTextSpan CellTextSpanFor(int cellLeft, int cellWidth, bool iconColumn, int iconWidth) {
  CellTextSpan span;
  span.left = cellLeft + kListCellInset;
  span.right = cellLeft + cellWidth - kListCellInset;
  if (iconColumn && iconWidth > 0) {
    span.iconLeft = span.left;
    // The text starts after the icon and its gap: a cell at 100 that is 80 wide, with a 16-pixel
    // icon, has its icon at 104 and its text from 124 to 176.
    span.left += iconWidth + kListIconGap;
  }
  return span;
}
