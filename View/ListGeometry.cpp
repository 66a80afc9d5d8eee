/*
 * Turns the list's sizes and scroll state into answers about lines, rows and pixels. Rows are
 * grouped into lines of RowsPerLine each, every line is LineHeight tall, and each position is a
 * line's offset from topLine times that height. The methods read only the fields, so the caller
 * fills them in fresh before asking.
 */
#include "View/ListGeometry.h"

#include <algorithm>

namespace hdx {

long ListGeometry::RowsPerLine() const {
  if (mode == ListViewMode::Report) return 1;
  // Integer division drops a cell that only partly fits: a 300-pixel body with 128-pixel cells
  // gives 2. The inner max keeps a zero cell width from dividing by zero.
  return std::max(1, clientWidth / std::max(1, cellWidth));
}

int ListGeometry::LineHeight() const { return std::max(1, mode == ListViewMode::Report ? rowHeight : cellHeight); }

long ListGeometry::LineCount() const {
  const long perLine = RowsPerLine();
  // Rounds up so that a part-filled last line counts: 5 rows at 2 a line make 3 lines.
  return (std::max(count, 0L) + perLine - 1) / perLine;
}

int ListGeometry::FullLinesShown() const { return std::max(0, clientHeight / LineHeight()); }

long ListGeometry::EndLineShown() const {
  // The + 1 counts the line cut off at the bottom; LineCount() caps it at the end.
  return std::min(LineCount(), topLine + std::max(0, clientHeight) / LineHeight() + 1);
}

long ListGeometry::TopItem() const { return count <= 0 ? -1 : topLine * RowsPerLine(); }

int ListGeometry::CountPerPage() const { return FullLinesShown() * static_cast<int>(RowsPerLine()); }

PixelRect ListGeometry::RowRect(long row) const {
  if (row < 0 || row >= count) return PixelRect();
  const long perLine = RowsPerLine();
  const int y = static_cast<int>((row / perLine - topLine) * LineHeight());
  if (mode == ListViewMode::Report) return PixelRect{-scrollX, y, contentWidth, LineHeight()};
  return PixelRect{static_cast<int>(row % perLine) * cellWidth, y, cellWidth, cellHeight};
}

long ListGeometry::HitTest(int x, int y) const {
  if (x < 0 || y < 0 || count <= 0) return -1;
  const long line = topLine + y / LineHeight();
  long row = line;
  if (mode == ListViewMode::Thumbnails) {
    const long column = x / std::max(1, cellWidth);
    // The room right of the last whole cell hits no row.
    if (column >= RowsPerLine()) return -1;
    row = line * RowsPerLine() + column;
  }
  return row < count ? row : -1;
}

long ListGeometry::ClampTopLine(long line) const {
  // With 10 lines and 4 shown whole, the top line stays within 0..6. A list shorter than the body
  // keeps 0.
  return std::clamp(line, 0L, std::max(0L, LineCount() - FullLinesShown()));
}

long ListGeometry::TopLineShowing(long row) const {
  if (row < 0 || row >= count) return topLine;
  const long line = row / RowsPerLine();
  const long shown = std::max(1, FullLinesShown());
  if (line < topLine) return line;
  if (line >= topLine + shown) return line - shown + 1;
  return topLine;
}

int ListGeometry::ClampScrollX(int x) const {
  if (mode != ListViewMode::Report) return 0;
  return std::clamp(x, 0, std::max(0, contentWidth - clientWidth));
}

long ListGeometry::ScrolledTopLine(ListScroll scroll, long thumb) const {
  const long page = std::max(1, FullLinesShown());
  long line = topLine;
  switch (scroll) {
    case ListScroll::kTop: line = 0; break;
    // Past the end; ClampTopLine brings it back to the last top line that fills the body.
    case ListScroll::kBottom: line = LineCount(); break;
    case ListScroll::kLineUp: line -= 1; break;
    case ListScroll::kLineDown: line += 1; break;
    case ListScroll::kPageUp: line -= page; break;
    case ListScroll::kPageDown: line += page; break;
    case ListScroll::kThumb: line = thumb; break;
  }
  return ClampTopLine(line);
}

int ListGeometry::ScrolledX(ListScroll scroll, int thumb) const {
  const int page = std::max(1, clientWidth);
  int x = scrollX;
  switch (scroll) {
    case ListScroll::kTop: x = 0; break;
    case ListScroll::kBottom: x = contentWidth; break;
    case ListScroll::kLineUp: x -= kListHorizontalStep; break;
    case ListScroll::kLineDown: x += kListHorizontalStep; break;
    case ListScroll::kPageUp: x -= page; break;
    case ListScroll::kPageDown: x += page; break;
    case ListScroll::kThumb: x = thumb; break;
  }
  return ClampScrollX(x);
}

}  // namespace hdx
