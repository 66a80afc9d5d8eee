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

}  // namespace
