/*
 * Checks that a picture file read as JPEG is shrunk to fit a box, centred in it with a 5-pixel
 * offset and never enlarged, and that unreadable files draw nothing. ImageDrawingTest writes
 * two-colour test pictures with MakePicture, draws them onto a fixed canvas with Draw and reads
 * the result back. Pixels are then compared with a tolerance through Near, or exactly through
 * CountNotBackground. ToWxImage is checked on its own for grey and RGBA pixel data.
 */
#include "ui/ImageDrawing.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Thumb/Image.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

struct Rgb {
  int r, g, b;
};

// Background, left-half and right-half colours are far apart, so the tolerance test cannot mistake
// one for another.
constexpr Rgb kBackground{0, 200, 0};
constexpr Rgb kLeft{230, 20, 20};
constexpr Rgb kRight{20, 20, 230};
// Large enough for every box in the tests plus the 5-pixel offset (the widest case reaches x 205).
constexpr int kCanvas = 240;

// Pictures are made here: the left half one colour, the right half another,
// saved as JPEG under a name that does not say so.
class ImageDrawingTest : public testing::Test {
 protected:
  // Rows are packed with a stride of width * 3 bytes; x < width / 2 takes the left colour. The
  // ".dat" name keeps the file type from being read off the extension. Quality 100 keeps JPEG
  // error well within the tolerance.
  std::wstring MakePicture(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb& c = x < width / 2 ? kLeft : kRight;
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = static_cast<uint8_t>(c.r);
        p[1] = static_cast<uint8_t>(c.g);
        p[2] = static_cast<uint8_t>(c.b);
      }
    }
    hdx::Image image;
    EXPECT_TRUE(image.CreateFromPixels(width, height, 3, pixels.data(), static_cast<size_t>(width) * 3));
    image.SetJpegQuality(100);
    const std::wstring path = m_dir.WFile("picture-" + std::to_string(width) + "x" + std::to_string(height) + ".dat");
    EXPECT_TRUE(image.SaveJpeg(path));
    return path;
  }

  // Draws onto a canvas filled with the background and returns what it shows.
  wxImage Draw(const std::wstring& path, int boxWidth, int boxHeight, fqx::FittedRect* out, bool* drawn) {
    // The DC is given its own scope so that it lets go of the bitmap before ConvertToImage reads
    // it.
    wxBitmap canvas(kCanvas, kCanvas, 24);
    {
      wxMemoryDC dc(canvas);
      dc.SetBackground(wxBrush(wxColour(kBackground.r, kBackground.g, kBackground.b)));
      dc.Clear();
      *drawn = fqx::DrawImageFitted(&dc, out, path, boxWidth, boxHeight);
    }
    return canvas.ConvertToImage();
  }

  static bool Near(const wxImage& image, int x, int y, const Rgb& c) {
    // Allows for JPEG loss and for the blending that scaling leaves near edges.
    const int tolerance = 40;
    return std::abs(image.GetRed(x, y) - c.r) <= tolerance && std::abs(image.GetGreen(x, y) - c.g) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.b) <= tolerance;
  }

  // Exact comparison: any change at all to a pixel counts.
  static int CountNotBackground(const wxImage& image) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (image.GetRed(x, y) != kBackground.r || image.GetGreen(x, y) != kBackground.g ||
            image.GetBlue(x, y) != kBackground.b)
          ++count;
    return count;
  }

  hdxtest::TempDir m_dir;
};

TEST_F(ImageDrawingTest, DrawsThePictureShrunkAndCentredWithTheMargin) {
  struct Case {
    int width, height, boxWidth, boxHeight;
    fqx::FittedRect place;
  };
  // Each box starts at (5, 5) and the scaled picture is centred in it. For example, 200 x 150 in
  // 200 x 200 keeps its size, so top = 5 + (200 - 150) / 2 = 30; 40 x 30 in 100 x 100 stays 40 x
  // 30 at (5 + 30, 5 + 35); 400 x 300 in 200 x 100 becomes 133 x 100, left = 5 + (200 - 133) / 2 =
  // 38.
  const Case cases[] = {
      {200, 150, 200, 200, {5, 30, 205, 180}},  // wide: the width fills the box
      {100, 200, 100, 100, {30, 5, 80, 105}},   // tall: the height fills the box
      {300, 400, 200, 200, {30, 5, 180, 204}},  // 150 x 199 in single precision
      {40, 30, 100, 100, {35, 40, 75, 70}},     // small: never enlarged
      {400, 300, 200, 100, {38, 5, 171, 105}},  // still too tall once narrow enough: 133 x 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " into " + std::to_string(c.boxWidth) +
                 "x" + std::to_string(c.boxHeight));
    const std::wstring path = MakePicture(c.width, c.height);
    // Starts as -1 so the test shows that the rectangle was written.
    fqx::FittedRect place{-1, -1, -1, -1};
    bool drawn = false;
    const wxImage shown = Draw(path, c.boxWidth, c.boxHeight, &place, &drawn);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.right, c.place.right);
    EXPECT_EQ(place.bottom, c.place.bottom);

    // Inside: the two halves where they belong, so the aspect is kept.
    const int midY = (place.top + place.bottom) / 2, split = (place.left + place.right) / 2;
    // Probes stay 2 to 4 pixels away from the edges and from the split, where scaling blends the
    // colours.
    for (int y : {place.top + 3, midY, place.bottom - 4}) {
      EXPECT_TRUE(Near(shown, place.left + 2, y, kLeft)) << "left edge, y " << y;
      EXPECT_TRUE(Near(shown, split - 4, y, kLeft)) << "left of the split, y " << y;
      EXPECT_TRUE(Near(shown, split + 4, y, kRight)) << "right of the split, y " << y;
      EXPECT_TRUE(Near(shown, place.right - 3, y, kRight)) << "right edge, y " << y;
    }
    // Outside: every pixel keeps the background.
    int touched = 0;
    for (int y = 0; y < kCanvas; ++y)
      for (int x = 0; x < kCanvas; ++x) {
        // Right and bottom are exclusive. Outside pixels that changed and inside pixels still
        // showing the background both count as faults.
        const bool inside = x >= place.left && x < place.right && y >= place.top && y < place.bottom;
        if (!inside && !Near(shown, x, y, kBackground)) ++touched;
        if (!inside) continue;
        if (Near(shown, x, y, kBackground)) ++touched;  // nothing of the picture is left undrawn
      }
    EXPECT_EQ(touched, 0);
  }
}

TEST_F(ImageDrawingTest, FilesThatDoNotLoadAsJpegDrawNothing) {
  const std::wstring missing = m_dir.WFile("missing.jpg");
  const std::wstring empty = platform::DecodeOsName(m_dir.Write("empty.jpg", ""));
  // The files tried: missing, empty, 4096 repeated bytes, a real JPEG cut to 20 bytes, and a valid
  // BMP.
  const std::wstring garbage = platform::DecodeOsName(m_dir.Write("garbage.jpg", std::string(4096, '\x5A')));
  // A JPEG cut after its first bytes.
  const std::string whole = hdxtest::ReadAll(platform::EncodeOsName(MakePicture(64, 48)));
  const std::wstring cut = platform::DecodeOsName(m_dir.Write("cut.jpg", whole.substr(0, 20)));
  // A picture of another format: loaded as JPEG, whatever it is.
  const std::string bmpPath = m_dir.File("picture.bmp");
  ASSERT_TRUE(wxImage(8, 8).SaveFile(wxString::FromUTF8(bmpPath), wxBITMAP_TYPE_BMP));
  const std::wstring bmp = platform::DecodeOsName(bmpPath);
  for (const std::wstring& path : {missing, empty, garbage, cut, bmp}) {
    SCOPED_TRACE(platform::EncodeOsName(path));
    fqx::FittedRect place{-1, -2, -3, -4};
    // Set to true first, so the test shows that a failure writes false.
    bool drawn = true;
    const wxImage shown = Draw(path, 100, 100, &place, &drawn);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(CountNotBackground(shown), 0);
    // On failure the rectangle is left exactly as it was given.
    EXPECT_EQ(place.left, -1);
    EXPECT_EQ(place.bottom, -4);
  }
}

TEST_F(ImageDrawingTest, NeedsADeviceContextAndAcceptsNoRectangle) {
  const std::wstring path = MakePicture(80, 60);
  fqx::FittedRect place{-1, -1, -1, -1};
  EXPECT_FALSE(fqx::DrawImageFitted(nullptr, &place, path, 100, 100));
  EXPECT_EQ(place.left, -1);

  bool drawn = false;
  const wxImage shown = Draw(path, 100, 100, nullptr, &drawn);
  EXPECT_TRUE(drawn);
  // 80 x 60 is not enlarged, so it goes at (5 + 10, 5 + 20); the probe at 10 pixels in lies in the
  // left half (x 0 to 39) and 30 down is its middle row.
  EXPECT_TRUE(Near(shown, 15 + 10, 25 + 30, kLeft));  // drawn at (15, 25)
}

TEST_F(ImageDrawingTest, APictureShrunkToNothingIsPlacedButNotDrawn) {
  // A scale of 100 / 400 turns the height of 2 into 0, so top = bottom = 5 + 100 / 2 = 55. It
  // still counts as drawn, yet no pixel changes.
  const std::wstring path = MakePicture(400, 2);  // 100 x 0 in a box of 100
  fqx::FittedRect place{-1, -1, -1, -1};
  bool drawn = false;
  const wxImage shown = Draw(path, 100, 100, &place, &drawn);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(place.left, 5);
  EXPECT_EQ(place.top, 55);
  EXPECT_EQ(place.right, 105);
  EXPECT_EQ(place.bottom, 55);
  EXPECT_EQ(CountNotBackground(shown), 0);
}

TEST(ToWxImage, GreyBecomesRgbAndAlphaStays) {
  const uint8_t grey[] = {0, 128, 255, 7};
  hdx::Image image;
  // Grey 2 x 2 with a stride of 2: pixel (1, 0) is 128 and (0, 1) is 255, each copied into all
  // three channels.
  ASSERT_TRUE(image.CreateFromPixels(2, 2, 1, grey, 2));
  wxImage out = ToWxImage(image);
  ASSERT_TRUE(out.IsOk());
  EXPECT_FALSE(out.HasAlpha());
  EXPECT_EQ(out.GetRed(1, 0), 128);
  EXPECT_EQ(out.GetGreen(1, 0), 128);
  EXPECT_EQ(out.GetBlue(0, 1), 255);

  const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // RGBA 2 x 1: the second pixel is 5, 6, 7 with alpha 8.
  ASSERT_TRUE(image.CreateFromPixels(2, 1, 4, rgba, 8));
  out = ToWxImage(image);
  ASSERT_TRUE(out.HasAlpha());
  EXPECT_EQ(out.GetRed(1, 0), 5);
  EXPECT_EQ(out.GetBlue(1, 0), 7);
  EXPECT_EQ(out.GetAlpha(1, 0), 8);
  EXPECT_EQ(out.GetAlpha(0, 0), 4);

  EXPECT_FALSE(ToWxImage(hdx::Image()).IsOk());
}

}  // namespace
