/*
 * Lays out splitter rows and columns in two passes and turns the sizes into rectangles.
 * LayoutSplitterTracks fills each track's current size; SplitterGeometry stacks those sizes from
 * the inside border with a gap after each track and answers pane, bar, hit and drag questions from
 * the stored offsets.
 */
#include "View/SplitterLayout.h"

#include <algorithm>

void LayoutSplitterTracks(std::vector<SplitterTrack>& tracks, int available, int gap) {
  const size_t n = tracks.size();
  if (n == 0) return;
  int room = std::max(available, 0);
  gap = std::max(gap, 0);
  for (size_t i = 0; i < n; ++i) {
    SplitterTrack& t = tracks[i];
    if (i + 1 == n) {
      t.current = room;
      break;
    }
    // An ideal below the minimum, or a negative ideal, gives the track nothing.
    int size = t.ideal < t.minimum ? 0 : std::max(t.ideal, 0);
    size = std::min(size, room);
    t.current = size;
    room -= size;
    // Example: 100 pixels, gap 4, ideals 60 and 60 before the last: the first takes 60, leaving 36
    // after its bar; the second takes 36, no bar fits, and the last gets 0.
    if (room >= gap) {
      room -= gap;
    } else {
      // No room for the bar: the rest goes to this track, the later ones get none.
      t.current += room;
      room = 0;
    }
  }
  // Going backwards, a track that gains from a hidden neighbour is checked next; track 0 is never
  // hidden, and a zero-size track gives nothing back.
  for (size_t i = n - 1; i > 0; --i) {
    SplitterTrack& t = tracks[i];
    if (t.current > 0 && t.current < t.minimum) {
      tracks[i - 1].current += t.current + gap;
      t.current = 0;
    }
  }
}

SplitterGeometry::SplitterGeometry(const std::vector<SplitterTrack>& rows, const std::vector<SplitterTrack>& columns,
                                   int gap, int border, int clientWidth, int clientHeight)
    : m_gap(gap),
      m_insideLeft(border),
      m_insideTop(border),
      m_insideWidth(std::max(clientWidth - 2 * border, 0)),
      m_insideHeight(std::max(clientHeight - 2 * border, 0)) {
  int y = m_insideTop;
  for (const SplitterTrack& r : rows) {
    m_rowTop.push_back(y);
    m_rowHeight.push_back(r.current);
    // Each bar therefore starts right where its track ends.
    y += r.current + gap;
  }
  int x = m_insideLeft;
  for (const SplitterTrack& c : columns) {
    m_columnLeft.push_back(x);
    m_columnWidth.push_back(c.current);
    x += c.current + gap;
  }
}

SplitterRect SplitterGeometry::Pane(int row, int column) const {
  if (row < 0 || column < 0 || row >= static_cast<int>(m_rowTop.size()) ||
      column >= static_cast<int>(m_columnLeft.size()))
    return {};
  return SplitterRect{m_columnLeft[column], m_rowTop[row], m_columnWidth[column], m_rowHeight[row]};
}

SplitterRect SplitterGeometry::RowBar(int row) const {
  if (row < 0 || row + 1 >= static_cast<int>(m_rowTop.size())) return {};
  return SplitterRect{m_insideLeft, m_rowTop[row] + m_rowHeight[row], m_insideWidth, m_gap};
}

SplitterRect SplitterGeometry::ColumnBar(int column) const {
  if (column < 0 || column + 1 >= static_cast<int>(m_columnLeft.size())) return {};
  return SplitterRect{m_columnLeft[column] + m_columnWidth[column], m_insideTop, m_gap, m_insideHeight};
}

SplitterGeometry::Hit SplitterGeometry::HitTest(int x, int y) const {
  Hit hit;
  for (int r = 0; r + 1 < static_cast<int>(m_rowTop.size()); ++r) {
    // If a point lies in more than one row bar, the last one tested is kept.
    if (RowBar(r).Contains(x, y)) hit.rowBar = r;
  }
  for (int c = 0; c + 1 < static_cast<int>(m_columnLeft.size()); ++c) {
    if (ColumnBar(c).Contains(x, y)) hit.columnBar = c;
  }
  return hit;
}

int SplitterGeometry::RowSizeForBarAt(int row, int pos) const {
  if (row < 0 || row >= static_cast<int>(m_rowTop.size())) return 0;
  // Example: row top 50 and bar dragged to 170 give 120; a drag above the top gives 0.
  return std::max(pos - m_rowTop[row], 0);
}

int SplitterGeometry::ColumnSizeForBarAt(int column, int pos) const {
  if (column < 0 || column >= static_cast<int>(m_columnLeft.size())) return 0;
  return std::max(pos - m_columnLeft[column], 0);
}
