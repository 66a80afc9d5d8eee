/*
 * Tests for the image layer's Image class: building from raw pixel rows with a stride, resampling,
 * changing the bit depth, JPEG encoding and decoding, loading and saving files, and the decode box
 * that the thumbnail store uses. Each test builds its pixels with the fixtures or with Solid and
 * then checks the result through the getters. Pictures decoded from fixture files are compared by
 * size and channel count. Pictures made from the quadrant pattern are compared pixel by pixel.
 */
#include "Thumb/Image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "Thumb/ImageFixtures.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

using hdxtest::Bytes;

// Load and SaveJpeg take wide paths, so the narrow paths of the temporary directory go through the
// platform's OS-name decoding first.
std::wstring W(const std::string& s) { return platform::DecodeOsName(s); }

// Builds a picture with the same byte in every channel of every pixel, with rows packed at a
// stride of width times channels. A failed creation is only a non-fatal expectation, so the image
// returned may be empty.
Image Solid(int width, int height, int channels, uint8_t value) {
  Image image;
  const Bytes pixels(static_cast<size_t>(width) * height * channels, value);
  EXPECT_TRUE(image.CreateFromPixels(width, height, channels, pixels.data(), static_cast<size_t>(width) * channels));
  return image;
}

TEST(Image, CreateFromPixelsHonoursTheStride) {
  // With a stride of 5 and rows of 3 bytes, the rows start at bytes 0 and 5. The pixels are 1,2,3
  // and 4,5,6, and each pair of 9s is skipped.
  const Bytes rows = {1, 2, 3, 9, 9, 4, 5, 6, 9, 9};  // one RGB pixel a row, two bytes of padding
  Image image;
  ASSERT_TRUE(image.CreateFromPixels(1, 2, 3, rows.data(), 5));
  EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 6}), image.GetPixels());
  EXPECT_EQ(24, image.GetBpp());
  // Two RGB pixels need 6 bytes a row, more than the stride of 5, so creation is refused, and the
  // refusal also drops the picture made before.
  EXPECT_FALSE(image.CreateFromPixels(2, 2, 3, rows.data(), 5));  // stride below a row
  EXPECT_FALSE(image.IsValid());
  // A channel count of 2 is refused. The tests here create pictures with 1, 3 and 4 channels.
  EXPECT_FALSE(image.CreateFromPixels(1, 1, 2, rows.data(), 2));
}

TEST(Image, ResampleKeepsFlatColoursAndEdges) {
  struct Case {
    int width, height, channels, toWidth, toHeight;
  };
  // The cases are a plain halving, an odd-sized grey picture stretched to another aspect, a very
  // wide picture with alpha squeezed to 3x3, and a single pixel blown up to 9x9.
  const Case cases[] = {{300, 200, 3, 150, 100}, {7, 5, 1, 150, 99}, {640, 10, 4, 3, 3}, {1, 1, 3, 9, 9}};
  for (const Case& c : cases) {
    // Edge pixels repeat beyond the edges, so nothing darkens at the borders.
    Image image = Solid(c.width, c.height, c.channels, 200);
    ASSERT_TRUE(image.Resample(c.toWidth, c.toHeight));
    EXPECT_EQ(c.toWidth, image.GetWidth());
    EXPECT_EQ(c.toHeight, image.GetHeight());
    EXPECT_EQ(c.channels, image.GetChannels());
    // Every byte, alpha included, must still be 200, so any border weighting that darkens or
    // brightens the edges fails here.
    for (uint8_t v : image.GetPixels()) ASSERT_EQ(200, v) << c.width << "x" << c.height;
  }
}

TEST(Image, ResampleShrinksTheQuadrants) {
  // 400 pixels of 3 bytes give the stride of 1200 used below.
  const Bytes pixels = hdxtest::QuadrantPixels(400, 300, 3);
  Image image;
  ASSERT_TRUE(image.CreateFromPixels(400, 300, 3, pixels.data(), 1200));
  ASSERT_TRUE(image.Resample(40, 30));
  // Points at pixel (x, y) of the 40-pixel-wide packed result, at byte (y * 40 + x) * 3.
  const auto at = [&](int x, int y) { return &image.GetPixels()[(static_cast<size_t>(y) * 40 + x) * 3]; };
  // The quadrants of the 40x30 result are 20x15 each. The probes at 5 and 35, and at 5 and 25, lie
  // well inside them, so blending along the midlines cannot reach them.
  EXPECT_EQ(Bytes({255, 0, 0}), Bytes(at(5, 5), at(5, 5) + 3));
  EXPECT_EQ(Bytes({0, 255, 0}), Bytes(at(35, 5), at(35, 5) + 3));
  EXPECT_EQ(Bytes({0, 0, 255}), Bytes(at(5, 25), at(5, 25) + 3));
  EXPECT_EQ(Bytes({255, 255, 255}), Bytes(at(35, 25), at(35, 25) + 3));
  EXPECT_FALSE(image.Resample(0, 10));
}

TEST(Image, BitDepthChanges) {
  Image grey = Solid(2, 2, 1, 77);
  EXPECT_TRUE(grey.IsGrayScale());
  // Grey to 24 bits copies the value into three channels: 2 x 2 pixels x 3 bytes = 12 bytes of 77.
  ASSERT_TRUE(grey.IncreaseBpp(24));
  EXPECT_EQ(3, grey.GetChannels());
  EXPECT_EQ(24, grey.GetBpp());
  EXPECT_EQ(Bytes(12, 77), grey.GetPixels());
  ASSERT_TRUE(grey.IncreaseBpp(32));
  EXPECT_EQ(4, grey.GetChannels());
  // The alpha channel that is added is opaque: byte 3 of the first pixel is 0xFF.
  EXPECT_EQ(0xFF, grey.GetPixels()[3]);
  ASSERT_TRUE(grey.DecreaseBpp(24));
  EXPECT_EQ(3, grey.GetChannels());
  EXPECT_EQ(Bytes(12, 77), grey.GetPixels());
  EXPECT_FALSE(grey.IncreaseBpp(16));
  EXPECT_FALSE(grey.DecreaseBpp(8));

  // A picture that was never created refuses both directions of depth change.
  Image empty;
  EXPECT_FALSE(empty.IncreaseBpp(24));
  EXPECT_FALSE(empty.DecreaseBpp(24));
}

TEST(Image, JpegQualityAndGreyAreKept) {
  const Bytes pixels = hdxtest::QuadrantPixels(64, 48, 3);
  Image image;
  ASSERT_TRUE(image.CreateFromPixels(64, 48, 3, pixels.data(), 64 * 3));
  // A freshly created picture starts at kDefaultJpegQuality until SetJpegQuality changes it.
  EXPECT_EQ(kDefaultJpegQuality, image.GetJpegQuality());
  image.SetJpegQuality(95);
  Bytes high, low;
  ASSERT_TRUE(image.EncodeJpeg(&high));
  image.SetJpegQuality(10);
  ASSERT_TRUE(image.EncodeJpeg(&low));
  // The same pixels at quality 10 must encode smaller than at 95.
  EXPECT_LT(low.size(), high.size());

  Image back;
  ASSERT_TRUE(back.Decode(high, fqx::kImageTypeJpeg));
  EXPECT_EQ(64, back.GetWidth());
  EXPECT_EQ(3, back.GetChannels());

  Image grey = Solid(16, 16, 1, 128);
  Bytes greyJpeg;
  ASSERT_TRUE(grey.EncodeJpeg(&greyJpeg));
  ASSERT_TRUE(back.Decode(greyJpeg, fqx::kImageTypeJpeg));
  EXPECT_TRUE(back.IsGrayScale());

  // Alpha is left out of the JPEG.
  Image alpha = Solid(16, 16, 4, 128);
  Bytes alphaJpeg;
  ASSERT_TRUE(alpha.EncodeJpeg(&alphaJpeg));
  ASSERT_TRUE(back.Decode(alphaJpeg, fqx::kImageTypeJpeg));
  // A 4-channel picture is encoded from its colour channels only, so it decodes with 3.
  EXPECT_EQ(3, back.GetChannels());
}

TEST(Image, LoadAndSaveFiles) {
  hdxtest::TempDir dir;
  const Bytes bmp = hdxtest::BmpFile(8, 6, 24);
  const std::string path = dir.Write("picture.bmp", std::string(bmp.begin(), bmp.end()));
  Image image;
  ASSERT_TRUE(image.Load(W(path), fqx::kImageTypeBmp));
  EXPECT_EQ(8, image.GetWidth());
  // A failed load leaves the picture invalid rather than keeping the 8x6 picture loaded before it.
  EXPECT_FALSE(image.Load(W(dir.File("missing.bmp")), fqx::kImageTypeBmp));
  EXPECT_FALSE(image.IsValid());
  EXPECT_FALSE(image.Load(W(dir.Write("empty.bmp", "")), fqx::kImageTypeBmp));
  // With kImageFormatUnknown, Load finds the format from the bytes, and GetFormat then reports
  // BMP.
  ASSERT_TRUE(image.Load(W(path), kImageFormatUnknown));
  EXPECT_EQ(fqx::kImageTypeBmp, image.GetFormat());

  const std::string out = dir.File("thumb.jpg");
  ASSERT_TRUE(image.SaveJpeg(W(out)));
  struct stat st;
  ASSERT_EQ(0, stat(out.c_str(), &st));
  // The saved JPEG may be read and written only by its owner.
  EXPECT_EQ(0600u, st.st_mode & 0777);
  Image back;
  ASSERT_TRUE(back.Load(W(out), fqx::kImageTypeJpeg));
  EXPECT_EQ(6, back.GetHeight());

  // Never written through a symbolic link.
  const std::string target = dir.Write("target", "keep");
  const std::string link = dir.File("link.jpg");
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
  // The link's target keeps its bytes, so SaveJpeg refused before it opened anything through the
  // link.
  EXPECT_FALSE(image.SaveJpeg(W(link)));
  EXPECT_EQ("keep", hdxtest::ReadAll(target));
}

// The thumbnail store's steps: a picture inside the box is neither decoded
// smaller nor resampled.
TEST(Image, SmallPictureStaysAsItIs) {
  const Bytes jpeg = hdxtest::JpegFile(100, 50, 3, 90);
  Image image;
  // The box is set before Decode, so the decoder can know the size the picture is headed for.
  image.SetDecodeBox(150, 150);
  ASSERT_TRUE(image.Decode(jpeg, fqx::kImageTypeJpeg));
  int width = image.GetSourceWidth();
  int height = image.GetSourceHeight();
  // FitSize takes the height before the width. A 100x50 picture already fits 150x150, so both stay
  // as they are, and the decoded picture has its full size too.
  fqx::FitSize(height, width, 150, 150);
  EXPECT_EQ(100, width);
  EXPECT_EQ(50, height);
  EXPECT_EQ(100, image.GetWidth());
  EXPECT_EQ(50, image.GetHeight());
}

}  // namespace
}  // namespace hdx
