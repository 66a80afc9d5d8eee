// Where the rows of the owner-drawn list lie on its body and where scrolling
// takes them, without the window: the list gathers what its window knows
// into a ListGeometry whenever it needs an answer, so the arithmetic is
// tested without a display.
#pragma once

#include "View/PixelRect.h"

// Report: one row per line under the header. Thumbnails: rows become cells
// in lines, as many to a line as fit across the body.
enum class ListViewMode { Report, Thumbnails };

namespace hdx {

// Pixels per arrow key or wheel notch sideways.
constexpr int kListHorizontalStep = 20;

// What a scroll bar asks for; kThumb: go where its thumb is.
enum class ListScroll { kTop, kBottom, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

// The list at one moment. Lines are counted from the first row; the body
// shows lines from topLine on, and report lines shifted left by scrollX.
struct ListGeometry {
  long count = 0;
  ListViewMode mode = ListViewMode::Report;
  int rowHeight = 16;     // of a report line
  int cellWidth = 128;    // of a thumbnail cell
  int cellHeight = 128;
  int clientWidth = 0;    // of the body
  int clientHeight = 0;
  int contentWidth = 0;   // all columns side by side
  long topLine = 0;
  int scrollX = 0;

  // 1 in a report; the cells that fit across, at least 1, else.
  long RowsPerLine() const;
  // Never below 1.
  int LineHeight() const;
  long LineCount() const;
  // Lines the body shows whole.
  int FullLinesShown() const;
  // One past the last line the body shows, whole or in part.
  long EndLineShown() const;
  // The first row of the top line; -1 in an empty list.
  long TopItem() const;
  int CountPerPage() const;

  // In body coordinates; empty for a row the list does not have.
  PixelRect RowRect(long row) const;
  // The row at a point of the body; -1 for none.
  long HitTest(int x, int y) const;

  // The top line nearest `line` that leaves no empty room below the last
  // line, and never below 0.
  long ClampTopLine(long line) const;
  // The top line that shows the row's line whole with the least movement;
  // topLine for a row the list does not have.
  long TopLineShowing(long row) const;
  // Within the columns in a report; 0 in thumbnails.
  int ClampScrollX(int x) const;
  // Where a scroll bar takes the top line (vertical) or scrollX
  // (horizontal), clamped as above.
  long ScrolledTopLine(ListScroll scroll, long thumb) const;
  int ScrolledX(ListScroll scroll, int thumb) const;
};

}  // namespace hdx
