// The arithmetic of the flat splitter, without the window: how its rows and
// columns share the client area, where its panes and bars lie, and what a
// point is on.
#pragma once

#include <vector>

#include "View/PixelRect.h"

// One row or one column.
struct SplitterTrack {
  int ideal = 0;    // the size the user or the owner gave it
  int minimum = 0;  // below this it is hidden
  int current = 0;  // after layout
};

// Shares `available` pixels among the tracks, with `gap` pixels between
// neighbours: each track but the last takes its ideal size (none when the
// ideal is below its minimum) as far as the room lasts, the last takes
// what is left. A track after the first that ends up with less than its
// minimum is hidden, and its room and the gap before it go to the track
// before it. A negative size counts as none.
void LayoutSplitterTracks(std::vector<SplitterTrack>& tracks, int available, int gap);

using SplitterRect = PixelRect;

// Where the panes and bars of a laid-out splitter lie in a client area of
// `clientWidth` x `clientHeight` with `border` pixels kept free all round.
class SplitterGeometry {
 public:
  SplitterGeometry(const std::vector<SplitterTrack>& rows, const std::vector<SplitterTrack>& columns, int gap,
                   int border, int clientWidth, int clientHeight);

  SplitterRect Pane(int row, int column) const;
  // The bar below `row` (full inside width) and right of `column` (full
  // inside height); rows and columns but the last have one.
  SplitterRect RowBar(int row) const;
  SplitterRect ColumnBar(int column) const;

  // What lies under a point. Where a row bar crosses a column bar both are
  // set.
  struct Hit {
    int rowBar = -1;
    int columnBar = -1;
    bool onBar() const { return rowBar >= 0 || columnBar >= 0; }
  };
  Hit HitTest(int x, int y) const;

  // The ideal size a track gets when the bar after it is dragged to `pos`
  // (a client coordinate along the track's direction).
  int RowSizeForBarAt(int row, int pos) const;
  int ColumnSizeForBarAt(int column, int pos) const;

 private:
  std::vector<int> m_rowTop;
  std::vector<int> m_rowHeight;
  std::vector<int> m_columnLeft;
  std::vector<int> m_columnWidth;
  int m_gap;
  int m_insideLeft;
  int m_insideTop;
  int m_insideWidth;
  int m_insideHeight;
};
