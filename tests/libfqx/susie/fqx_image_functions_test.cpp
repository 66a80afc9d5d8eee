/*
 * Checks the pure image helpers: picking an image type from the trailing letters of a path,
 * shrinking a size to fit a box without ever enlarging it, and centring the fitted size in a box
 * with a margin. The FitImageRect cases reuse sizes from the FitSize table, so a change in FitSize
 * rounding breaks both tests.
 */
#include "libfqx/susie/fqx_image_functions.h"

#include <gtest/gtest.h>

namespace fqx {
namespace {

TEST(GetImageTypeFromExtension, LooksAtTheLastLettersOnly) {
  struct Case {
    const wchar_t* path;
    int type;
  };
  // Only the final letters count: "xjpg" matches with no dot, while "/dir.jpg/noext" and a
  // trailing space match nothing. Case is ignored for known suffixes ("A.JPEG", "b.TIF"), yet
  // "picture.PNG" gives no type at all.
  const Case cases[] = {
      {L"a.wbmp", kImageTypeWbmp}, {L"a.bmp", kImageTypeBmp},   {L"picture.PNG", kImageTypeNone},
      {L"xjpg", kImageTypeJpeg},   {L"A.JPEG", kImageTypeJpeg}, {L"b.tiff", kImageTypeTiff},
      {L"b.TIF", kImageTypeTiff},  {L"c.pgm", kImageTypePnm},   {L"c.ppm", kImageTypePnm},
      {L"c.pnm", kImageTypePnm},   {L"d.emf", kImageTypeWmf},   {L"d.wmf", kImageTypeWmf},
      {L"e.j2k", kImageTypeJp2},   {L"e.jp2", kImageTypeJp2},   {L"e.j2c", kImageTypeJpc},
      {L"e.jpc", kImageTypeJpc},   {L"f.pgx", kImageTypePgx},   {L"g.ras", kImageTypeRas},
      {L"h.gif", kImageTypeGif},   {L"i.ico", kImageTypeIco},   {L"j.tga", kImageTypeTga},
      {L"k.pcx", kImageTypePcx},   {L"/dir.jpg/noext", kImageTypeNone}, {L"mp", kImageTypeNone},
      {L"", kImageTypeNone},       {L"photo.jpg ", kImageTypeNone},
  };
  // Streaming the path names the failing case in the message.
  for (const Case& c : cases) EXPECT_EQ(c.type, GetImageTypeFromExtension(c.path)) << c.path;
}

TEST(FitSize, ShrinksInSinglePrecisionAndNeverEnlarges) {
  struct Case {
    int width, height, maxWidth, maxHeight, fitWidth, fitHeight;
  };
  // Traced: 400 x 300 into 200 x 200 scales by 0.5 to 200 x 150, and 6000 x 4000 into 150 x 150
  // gives 150 x 100. Sizes already inside the box, and 0 x 0, come back unchanged.
  const Case cases[] = {
      {400, 300, 200, 200, 200, 150},
      {300, 400, 200, 200, 150, 199},  // 200 x 266, then a factor just below 200/266
      {100, 50, 200, 200, 100, 50},
      {200, 200, 200, 200, 200, 200},
      {6000, 4000, 150, 150, 150, 100},
      {1, 5000, 150, 150, 0, 149},  // 150/5000 is a little below 0.03 in single precision
      {0, 0, 150, 150, 0, 0},
  };
  for (const Case& c : cases) {
    int width = c.width;
    int height = c.height;
    // The size goes in height first while the limits go width first; the expected values hold only
    // for this argument order.
    FitSize(height, width, c.maxWidth, c.maxHeight);
    EXPECT_EQ(c.fitWidth, width) << c.width << "x" << c.height;
    EXPECT_EQ(c.fitHeight, height) << c.width << "x" << c.height;
  }
}

// Traced for the wide case: 200 x 150 fits unchanged, so left = (200 - 200) / 2 + 5 = 5, top =
// (200 - 150) / 2 + 5 = 30, and right and bottom add the fitted width and height.
TEST(FitImageRect, CentresWithAMarginOfFive) {
  const FittedRect wide = FitImageRect(200, 150, 200, 200);
  EXPECT_EQ(5, wide.left);
  EXPECT_EQ(30, wide.top);
  EXPECT_EQ(205, wide.right);
  EXPECT_EQ(180, wide.bottom);

  const FittedRect tall = FitImageRect(300, 400, 200, 200);  // fitted to 150 x 199
  EXPECT_EQ(30, tall.left);
  EXPECT_EQ(5, tall.top);  // (200 - 199) / 2 truncates to 0
  EXPECT_EQ(180, tall.right);
  // Bottom is top plus the fitted height: 5 + 199.
  EXPECT_EQ(204, tall.bottom);
}

}  // namespace
}  // namespace fqx
