/*
 * Checks ListGeometry, the arithmetic that places a report or thumbnail list's rows on lines and
 * pixels and turns scroll commands into positions. Each case starts from one of two fixed layouts,
 * Report or Thumbnails, and changes one or two fields, so every expected number can be traced from
 * those dimensions. The tests cover line and page counts, the top item and painted lines, row
 * rectangles, hit testing, clamping of the top line and the side scroll, and where scroll-bar
 * commands land.
 */
#include "View/ListGeometry.h"

#include <gtest/gtest.h>

namespace {

using hdx::ListGeometry;
using hdx::ListScroll;

// 100 report rows of 20 pixels on a body of 300 x 210: ten whole lines and
// part of an eleventh; the columns are 500 pixels wide.
ListGeometry Report() {
  ListGeometry g;
  g.count = 100;
  g.rowHeight = 20;
  g.clientWidth = 300;
  g.clientHeight = 210;
  g.contentWidth = 500;
  return g;
}

// 50 thumbnail cells of 100 x 80 on a body of 350 x 250: three to a line,
// three whole lines.
ListGeometry Thumbnails() {
  // Starts from Report, so contentWidth 500 and rowHeight 20 carry over, but line height and rows
  // per line come from the cell size here.
  ListGeometry g = Report();
  g.count = 50;
  g.mode = ListViewMode::Thumbnails;
  g.cellWidth = 100;
  g.cellHeight = 80;
  g.clientWidth = 350;
  g.clientHeight = 250;
  return g;
}

TEST(ListGeometry, LinesAndPages) {
  struct Case {
    const char* name;
    ListGeometry g;
    long perLine, lines;
    int lineHeight, fullLines, perPage;
  };
  ListGeometry narrow = Thumbnails();
  narrow.clientWidth = 60;  // narrower than a cell: still one to a line
  ListGeometry empty = Report();
  empty.count = 0;
  ListGeometry flat = Report();
  // A row height of 0 acts as 1 pixel: 210 / 1 gives 210 whole lines and a page of 210.
  flat.rowHeight = 0;  // never divides by nothing
  // Report: 210 / 20 = 10 whole lines, and the 10-pixel rest is not counted. Thumbnails: 350 / 100
  // = 3 a line, 50 rows need 17 lines, 250 / 80 = 3 whole lines, and the page is 3 × 3 = 9 cells.
  const Case cases[] = {
      {"report", Report(), 1, 100, 20, 10, 10},
      {"thumbnails", Thumbnails(), 3, 17, 80, 3, 9},
      {"narrow thumbnails", narrow, 1, 50, 80, 3, 3},
      {"empty", empty, 1, 0, 20, 10, 10},
      {"zero row height", flat, 1, 100, 1, 210, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.perLine, c.g.RowsPerLine());
    EXPECT_EQ(c.lines, c.g.LineCount());
    EXPECT_EQ(c.lineHeight, c.g.LineHeight());
    EXPECT_EQ(c.fullLines, c.g.FullLinesShown());
    EXPECT_EQ(c.perPage, c.g.CountPerPage());
  }
}

TEST(ListGeometry, TopItemAndLinesToPaint) {
  ListGeometry g = Report();
  EXPECT_EQ(0, g.TopItem());
  EXPECT_EQ(11, g.EndLineShown());  // the part-shown eleventh line is painted
  g.topLine = 95;
  EXPECT_EQ(95, g.TopItem());
  EXPECT_EQ(100, g.EndLineShown());  // never past the last line
  g.count = 0;
  // An empty list has no top item.
  EXPECT_EQ(-1, g.TopItem());

  ListGeometry t = Thumbnails();
  t.topLine = 2;
  EXPECT_EQ(6, t.TopItem());
  EXPECT_EQ(6, t.EndLineShown());
}

TEST(ListGeometry, RowRectangles) {
  struct Case {
    const char* name;
    ListGeometry g;
    long row;
    PixelRect rect;
  };
  ListGeometry scrolled = Report();
  scrolled.topLine = 10;
  scrolled.scrollX = 30;
  ListGeometry thumbsDown = Thumbnails();
  thumbsDown.topLine = 1;
  const Case cases[] = {
      {"first row", Report(), 0, {0, 0, 500, 20}},
      {"third row", Report(), 2, {0, 40, 500, 20}},
      {"scrolled both ways", scrolled, 12, {-30, 40, 500, 20}},
      {"above the top line", scrolled, 9, {-30, -20, 500, 20}},
      {"past the end", Report(), 100, {}},
      {"negative", Report(), -1, {}},
      {"cell in the second line", Thumbnails(), 4, {100, 80, 100, 80}},
      {"cell with the top line down", thumbsDown, 5, {200, 0, 100, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rect, c.g.RowRect(c.row));
  }
}

TEST(ListGeometry, HitTest) {
  struct Case {
    const char* name;
    ListGeometry g;
    int x, y;
    long row;
  };
  ListGeometry scrolled = Report();
  scrolled.topLine = 10;
  ListGeometry few = Report();
  few.count = 3;
  ListGeometry empty = Report();
  empty.count = 0;
  const Case cases[] = {
      {"first row", Report(), 5, 5, 0},
      {"last pixel of a row", Report(), 5, 39, 1},
      {"right of the columns still hits", Report(), 299, 45, 2},
      {"scrolled", scrolled, 5, 25, 11},
      {"below the last row", few, 5, 65, -1},
      {"left of the body", Report(), -1, 5, -1},
      {"above the body", Report(), 5, -1, -1},
      {"empty list", empty, 5, 5, -1},
      {"cell", Thumbnails(), 150, 90, 4},
      {"right of the last cell of a line", Thumbnails(), 320, 10, -1},
      {"past the last cell", Thumbnails(), 250, 16 * 80 + 5, -1},
      {"last cell", Thumbnails(), 150, 16 * 80 + 5, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.row, c.g.HitTest(c.x, c.y));
  }
}

TEST(ListGeometry, TopLineBounds) {
  const ListGeometry g = Report();  // 100 lines, 10 shown: the top line goes up to 90
  EXPECT_EQ(0, g.ClampTopLine(-5));
  EXPECT_EQ(42, g.ClampTopLine(42));
  EXPECT_EQ(90, g.ClampTopLine(1000));
  ListGeometry few = g;
  few.count = 4;  // all shown: the top line stays at 0
  EXPECT_EQ(0, few.ClampTopLine(3));
}

TEST(ListGeometry, TopLineShowingARow) {
  struct Case {
    const char* name;
    long topLine, row, top;
  };
  // A row already on a whole line stays put. The row just below the last whole line scrolls one
  // line, to 21. A row farther below ends on the last whole line: 60 − 10 + 1 = 51. A row above
  // becomes the top line. Rows outside the list leave the top line alone.
  const Case cases[] = {
      {"already shown", 20, 25, 20},
      {"last whole line", 20, 29, 20},
      {"part-shown line below: scrolls one", 20, 30, 21},
      {"far below: row at the bottom", 20, 60, 51},
      {"above: row at the top", 20, 5, 5},
      {"not in the list", 20, 100, 20},
      {"negative", 20, -1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListGeometry g = Report();
    g.topLine = c.topLine;
    EXPECT_EQ(c.top, g.TopLineShowing(c.row));
  }
  ListGeometry t = Thumbnails();  // row 40 is on line 13; three lines shown
  EXPECT_EQ(11, t.TopLineShowing(40));
}

TEST(ListGeometry, SideScrollStaysWithinTheColumns) {
  ListGeometry g = Report();  // 500 pixels of columns, 300 shown
  EXPECT_EQ(0, g.ClampScrollX(-10));
  EXPECT_EQ(150, g.ClampScrollX(150));
  // The side scroll reaches at most 500 − 300 = 200.
  EXPECT_EQ(200, g.ClampScrollX(900));
  // Columns narrower than the body leave nothing to scroll, and thumbnails never scroll sideways.
  g.contentWidth = 100;
  EXPECT_EQ(0, g.ClampScrollX(50));
  EXPECT_EQ(0, Thumbnails().ClampScrollX(50));
}

TEST(ListGeometry, WhereTheScrollBarsGo) {
  struct Case {
    ListScroll scroll;
    int thumb;
    long line;  // from top line 40, 10 lines shown, up to 90
    int x;      // from 100 pixels, 300 shown, up to 200
  };
  const Case cases[] = {
      {ListScroll::kTop, 0, 0, 0},
      {ListScroll::kBottom, 0, 90, 200},
      {ListScroll::kLineUp, 0, 39, 80},
      {ListScroll::kLineDown, 0, 41, 120},
      {ListScroll::kPageUp, 0, 30, 0},
      {ListScroll::kPageDown, 0, 50, 200},
      {ListScroll::kThumb, 77, 77, 77},
      {ListScroll::kThumb, 500, 90, 200},
  };
  // Line steps move one line or 20 pixels, and page steps move 10 lines or the 300-pixel body;
  // each result is clamped, so 100 − 300 gives 0 and 100 + 300 gives 200. A thumb position is used
  // as given for both bars, and 500 clamps to 90 and 200.
  ListGeometry g = Report();
  g.topLine = 40;
  g.scrollX = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scroll));
    EXPECT_EQ(c.line, g.ScrolledTopLine(c.scroll, c.thumb));
    EXPECT_EQ(c.x, g.ScrolledX(c.scroll, c.thumb));
  }
}

}  // namespace
