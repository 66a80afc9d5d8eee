/*
 * Tests sharing one length among splitter tracks, with a gap for a bar after each track but the
 * last, and SplitterGeometry, which turns the laid-out row and column tracks into pane and bar
 * rectangles, hit tests and a bar drag size. Each track's ideal and minimum go in, and
 * LayoutSplitterTracks writes its size to current.
 */
#include "View/SplitterLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tracks are taken by value because the layout writes their sizes in place.
std::vector<int> Sizes(std::vector<SplitterTrack> tracks, int available, int gap) {
  LayoutSplitterTracks(tracks, available, gap);
  std::vector<int> sizes;
  for (const SplitterTrack& t : tracks) sizes.push_back(t.current);
  return sizes;
}

TEST(SplitterLayout, TracksShareTheRoom) {
  struct Case {
    const char* name;
    std::vector<SplitterTrack> tracks;  // ideal, minimum
    int available;
    std::vector<int> sizes;
  };
  // With a 9-pixel bar, 500 - 200 - 9 leaves 291 for the last track. A hidden track still keeps
  // its bar, so 0 + 9 + 291 = 300. When the bar or the next track's minimum does not fit, the
  // first track takes all of the room.
  const Case cases[] = {
      {"last takes the rest", {{200, 10}, {50, 10}}, 500, {200, 291}},
      {"three tracks", {{100, 0}, {150, 0}, {0, 0}}, 500, {100, 150, 232}},
      {"ideal below minimum hides the track", {{5, 10}, {0, 0}}, 300, {0, 291}},
      {"too narrow for the ideal", {{400, 10}, {0, 0}}, 300, {300, 0}},
      {"no room for the bar goes to the track", {{295, 10}, {0, 0}}, 300, {300, 0}},
      {"a later track below its minimum is hidden", {{250, 10}, {0, 60}}, 300, {300, 0}},
      {"nothing to share", {{100, 10}, {0, 0}}, 0, {0, 0}},
      {"negative room counts as none", {{100, 10}, {0, 0}}, -20, {0, 0}},
      {"one track takes everything", {{10, 50}}, 120, {120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sizes, Sizes(c.tracks, c.available, 9));
  }
}

TEST(SplitterLayout, TheLastShownTrackEndsAtTheEdge) {
  // No pixel is left over and none is given twice, whatever the room.
  for (int available = 1; available < 400; available += 7) {
    std::vector<SplitterTrack> tracks{{5, 10}, {120, 20}, {80, 30}, {0, 0}};
    LayoutSplitterTracks(tracks, available, 9);
    int pos = 0;
    int end = 0;
    for (const SplitterTrack& t : tracks) {
      EXPECT_GE(t.current, 0);
      if (t.current > 0) end = pos + t.current;
      pos += t.current + 9;
    }
    // Whatever the room, the last track with a size ends exactly at the far edge.
    EXPECT_EQ(available, end) << "room " << available;
  }
}

TEST(SplitterLayout, PanesBarsAndHits) {
  // Two columns in a 300 x 200 client with a 1-pixel border and 9-pixel bars.
  std::vector<SplitterTrack> rows{{0, 0}};
  std::vector<SplitterTrack> columns{{100, 10}, {0, 0}};
  LayoutSplitterTracks(rows, 198, 9);
  // Each 1-pixel border takes a pixel from both sides, so 300 x 200 lays out 298 by 198.
  LayoutSplitterTracks(columns, 298, 9);
  const SplitterGeometry g(rows, columns, 9, 1, 300, 200);
  EXPECT_EQ((SplitterRect{1, 1, 100, 198}), g.Pane(0, 0));
  // The second column starts after the border, the first column and the bar: 1 + 100 + 9 = 110,
  // and it is 298 - 100 - 9 = 189 wide.
  EXPECT_EQ((SplitterRect{110, 1, 189, 198}), g.Pane(0, 1));
  EXPECT_EQ((SplitterRect{101, 1, 9, 198}), g.ColumnBar(0));
  EXPECT_EQ(SplitterRect{}, g.ColumnBar(1));  // the last column has no bar
  EXPECT_EQ(SplitterRect{}, g.RowBar(0));
  EXPECT_EQ(SplitterRect{}, g.Pane(1, 0));

  // The bar covers x 101 through 109; the pixels on either side of it belong to the panes.
  EXPECT_EQ(0, g.HitTest(101, 50).columnBar);
  EXPECT_EQ(0, g.HitTest(109, 50).columnBar);
  EXPECT_FALSE(g.HitTest(100, 50).onBar());
  EXPECT_FALSE(g.HitTest(110, 50).onBar());
  // A bar dragged to x 151 gives the column a size of 151 less the 1-pixel border, and a negative
  // position gives 0.
  EXPECT_EQ(150, g.ColumnSizeForBarAt(0, 151));
  EXPECT_EQ(0, g.ColumnSizeForBarAt(0, -40));
}

TEST(SplitterLayout, CrossingBarsHitBoth) {
  std::vector<SplitterTrack> rows{{50, 0}, {0, 0}};
  std::vector<SplitterTrack> columns{{60, 0}, {0, 0}};
  LayoutSplitterTracks(rows, 200, 9);
  LayoutSplitterTracks(columns, 200, 9);
  const SplitterGeometry g(rows, columns, 9, 0, 200, 200);
  // (63, 53) lies inside both the column bar (60..68) and the row bar (50..58), so the hit names
  // both.
  const SplitterGeometry::Hit hit = g.HitTest(63, 53);
  EXPECT_EQ(0, hit.rowBar);
  EXPECT_EQ(0, hit.columnBar);
  EXPECT_EQ((SplitterRect{69, 59, 131, 141}), g.Pane(1, 1));
}

}  // namespace
