#include "util/FontFaces.h"

#include <gtest/gtest.h>

namespace {

TEST(FontFaces, WindowsFacesMapToInstalledOnes) {
  EXPECT_EQ(L"Noto Sans Mono CJK JP", MapWindowsFaceName(L"ＭＳ ゴシック"));
  EXPECT_EQ(L"Noto Sans Mono CJK JP", MapWindowsFaceName(L"ms gothic"));
  EXPECT_EQ(L"Noto Sans CJK JP", MapWindowsFaceName(L"ＭＳ Ｐゴシック"));
  EXPECT_EQ(L"Noto Sans CJK JP", MapWindowsFaceName(L"ms ui gothic"));
  EXPECT_EQ(L"Noto Serif CJK JP", MapWindowsFaceName(L"ＭＳ 明朝"));
  EXPECT_EQ(L"", MapWindowsFaceName(L"MS Shell Dlg"));
  EXPECT_EQ(L"DejaVu Sans", MapWindowsFaceName(L"DejaVu Sans"));
  EXPECT_EQ(L"", MapWindowsFaceName(L""));
}

TEST(FontFaces, HeightToPointsRoundsHalvesUp) {
  struct Case {
    int height, dpi, points;
  };
  const Case cases[] = {
      {-12, 96, 9},   // 9.0
      {-13, 96, 10},  // 9.75
      {-14, 96, 11},  // 10.5: the half goes up
      {-16, 120, 10}, // 9.6
      {-15, 120, 9},  // 9.0
      {-25, 120, 15}, // 15.0
      {12, 96, -9},   // a cell height gives a negative value
      {14, 96, -10},  // -10.5 goes up to -10
      {-12, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.points, FontHeightToPointsAt(c.height, c.dpi)) << c.height << " at " << c.dpi;
  }
}

// A size chosen in points is kept as a pixel height and told in points
// again: every whole size up to the options' 30 comes back as it went.
TEST(FontFaces, PointsBecomeHeightsThatGiveThemBack) {
  EXPECT_EQ(-12, FontPointsToHeightAt(9, 96));
  EXPECT_EQ(-13, FontPointsToHeightAt(9.5, 96));  // 12.67 pixels
  EXPECT_EQ(-15, FontPointsToHeightAt(9, 120));
  for (int dpi : {72, 96, 110, 120, 144, 192}) {
    for (int points = 1; points <= 30; ++points)
      EXPECT_EQ(points, FontHeightToPointsAt(FontPointsToHeightAt(points, dpi), dpi)) << points << " at " << dpi;
  }
}

}  // namespace
