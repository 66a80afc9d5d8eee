/*
 * Tests decoding through Image for every supported format, using fixtures built in memory; TIFF
 * and DNG fixtures go through a scratch file in a temporary directory. Each fixture draws a known
 * pattern. A case gives the format number and the expected channels, bits per pixel, frame count
 * and colour tolerance, and the same bytes must decode again to identical pixels under
 * kImageFormatUnknown. Further tests cover alpha, frames chosen with SetFrame before Decode,
 * shrinking to a SetDecodeBox box for JPEG, JPEG 2000 and raw, and formats or numbers that must be
 * refused.
 */
#include "Thumb/Decoders/ImageDecoders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Thumb/Decoders/ImageFormat.h"
#include "Thumb/Image.h"
#include "Thumb/ImageFixtures.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

using hdxtest::Bytes;
using hdxtest::Rgb;

// 32 by 24 splits into quadrants of 16 by 12, whose centres lie at x 8 or 24 and y 6 or 18.
constexpr int kW = 32;
constexpr int kH = 24;

// The picture a fixture draws. The two half patterns serve the one-bit formats: white on the left
// for wbmp, black on the left for pcx mono and pbm.
enum class Pattern { kQuadrants, kGreyQuadrants, kReversed, kLeftWhite, kLeftBlack };

// The colour `pattern` has at (x, y), as RGB (grey patterns: r = g = b).
Rgb Expected(Pattern pattern, int x, int y) {
  // kReversed reads quadrant 3 - q, swapping 0 with 3 and 1 with 2; Rgb{} is black.
  const int q = hdxtest::QuadrantOf(x, y, kW, kH);
  switch (pattern) {
    case Pattern::kQuadrants:
      return hdxtest::QuadrantColour(q);
    case Pattern::kGreyQuadrants:
      return {hdxtest::kGreys[q], hdxtest::kGreys[q], hdxtest::kGreys[q]};
    case Pattern::kReversed:
      return hdxtest::QuadrantColour(3 - q);
    case Pattern::kLeftWhite:
      return x < kW / 2 ? hdxtest::kWhite : Rgb{};
    case Pattern::kLeftBlack:
      return x < kW / 2 ? Rgb{} : hdxtest::kWhite;
  }
  return {};
}

Rgb PixelAt(const Image& image, int x, int y) {
  // Rows are packed with no padding, so the offset is (y × width + x) × channels. For example,
  // pixel (8, 6) of a 32-wide RGB image starts at (6 × 32 + 8) × 3 = 600.
  const uint8_t* p = &image.GetPixels()[(static_cast<size_t>(y) * image.GetWidth() + x) * image.GetChannels()];
  // A single channel is spread to grey. Otherwise the first three bytes are taken and any alpha
  // byte is ignored.
  return image.GetChannels() == 1 ? Rgb{p[0], p[0], p[0]} : Rgb{p[0], p[1], p[2]};
}

// Every pixel exactly, or the centres of the quadrants within `tolerance`.
void ExpectPattern(const Image& image, Pattern pattern, int tolerance, const std::string& name) {
  ASSERT_EQ(kW, image.GetWidth()) << name;
  ASSERT_EQ(kH, image.GetHeight()) << name;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // True for exactly four pixels: (8, 6), (24, 6), (8, 18) and (24, 18).
      const bool centre = (x % (kW / 2)) == kW / 4 && (y % (kH / 2)) == kH / 4;
      // A tolerance of 0 compares every pixel exactly; with a tolerance, only the four centres are
      // checked.
      if (tolerance && !centre) continue;
      const Rgb want = Expected(pattern, x, y);
      const Rgb got = PixelAt(image, x, y);
      const bool close = std::abs(want.r - got.r) <= tolerance && std::abs(want.g - got.g) <= tolerance &&
                         std::abs(want.b - got.b) <= tolerance;
      if (!close) {
        ADD_FAILURE() << name << " at " << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " "
                      << int(got.b);
        // Stops at the first mismatch, so a broken decoder yields one failure rather than
        // hundreds.
        return;
      }
    }
}

struct FormatCase {
  const char* name;
  int format;
  // Builds the file's bytes. The argument is a scratch path, used only by builders that go through
  // a file.
  std::function<Bytes(const std::string& scratch)> make;
  Pattern pattern;
  int channels;
  // The expected GetBpp is mostly the source depth, such as 4 for bmp 4 and 16 for tga 16. It is 8
  // for the PGM with maximum 65535 and for the 12-bit PGX, while channels counts the output bytes
  // per pixel.
  int bpp;
  // The table expects 0 for bmp, tga, pcx, wbmp, pnm, pgx, ras, jpeg and JPEG 2000, 1 for the ico,
  // tiff and gif fixtures, and 2 for mng.
  int frames;
  // Nonzero only for the JPEG cases: 24 for colour and CMYK, 8 for grey.
  int tolerance = 0;
};

std::vector<FormatCase> Cases() {
  using namespace hdxtest;
  // Wraps fixed bytes in a builder that ignores the path. b is captured by value, so each case
  // keeps its own copy.
  auto own = [](Bytes b) { return [b](const std::string&) { return b; }; };
  return {
      {"bmp 24", fqx::kImageTypeBmp, own(BmpFile(kW, kH, 24)), Pattern::kQuadrants, 3, 24, 0},
      {"bmp 32 bit fields", fqx::kImageTypeBmp, own(BmpFile(kW, kH, 32)), Pattern::kQuadrants, 3, 32, 0},
      {"bmp 8", fqx::kImageTypeBmp, own(BmpFile(kW, kH, 8)), Pattern::kQuadrants, 3, 8, 0},
      {"bmp 4", fqx::kImageTypeBmp, own(BmpFile(kW, kH, 4)), Pattern::kQuadrants, 3, 4, 0},
      {"bmp rle8", fqx::kImageTypeBmp, own(BmpRle8File(kW, kH)), Pattern::kQuadrants, 3, 8, 0},
      {"ico 32", fqx::kImageTypeIco, own(IcoFile({IcoImage32(kW, kH, 0x40)})), Pattern::kQuadrants, 4, 32, 1},
      {"ico 8", fqx::kImageTypeIco, own(IcoFile({IcoImage8(kW, kH)})), Pattern::kQuadrants, 4, 8, 1},
      {"tga 24", fqx::kImageTypeTga, own(TgaFile(kW, kH, 2, 24, false)), Pattern::kQuadrants, 3, 24, 0},
      {"tga 32 top-down", fqx::kImageTypeTga, own(TgaFile(kW, kH, 2, 32, true)), Pattern::kQuadrants, 4, 32, 0},
      {"tga 16", fqx::kImageTypeTga, own(TgaFile(kW, kH, 2, 16, false)), Pattern::kQuadrants, 3, 16, 0},
      {"tga rle 24", fqx::kImageTypeTga, own(TgaFile(kW, kH, 10, 24, false)), Pattern::kQuadrants, 3, 24, 0},
      {"tga mapped", fqx::kImageTypeTga, own(TgaFile(kW, kH, 1, 8, true)), Pattern::kQuadrants, 3, 8, 0},
      {"tga grey", fqx::kImageTypeTga, own(TgaFile(kW, kH, 3, 8, false)), Pattern::kGreyQuadrants, 1, 8, 0},
      {"tga rle grey", fqx::kImageTypeTga, own(TgaFile(kW, kH, 11, 8, true)), Pattern::kGreyQuadrants, 1, 8, 0},
      {"pcx 256", fqx::kImageTypePcx, own(PcxFile(kW, kH, 8, 1)), Pattern::kQuadrants, 3, 8, 0},
      {"pcx 24", fqx::kImageTypePcx, own(PcxFile(kW, kH, 8, 3)), Pattern::kQuadrants, 3, 24, 0},
      {"pcx 16", fqx::kImageTypePcx, own(PcxFile(kW, kH, 1, 4)), Pattern::kQuadrants, 3, 4, 0},
      {"pcx mono", fqx::kImageTypePcx, own(PcxFile(kW, kH, 1, 1)), Pattern::kLeftBlack, 1, 1, 0},
      {"wbmp", fqx::kImageTypeWbmp, own(WbmpFile(kW, kH)), Pattern::kLeftWhite, 1, 1, 0},
      {"ppm raw", fqx::kImageTypePnm, own(PnmFile(kW, kH, 6, 255)), Pattern::kQuadrants, 3, 24, 0},
      {"ppm text", fqx::kImageTypePnm, own(PnmFile(kW, kH, 3, 255)), Pattern::kQuadrants, 3, 24, 0},
      {"pgm raw 16", fqx::kImageTypePnm, own(PnmFile(kW, kH, 5, 65535)), Pattern::kGreyQuadrants, 1, 8, 0},
      {"pgm text 15", fqx::kImageTypePnm, own(PnmFile(kW, kH, 2, 15)), Pattern::kGreyQuadrants, 1, 8, 0},
      {"pbm text", fqx::kImageTypePnm, own(PnmFile(kW, kH, 1, 1)), Pattern::kLeftBlack, 1, 1, 0},
      {"pbm raw", fqx::kImageTypePnm, own(PnmFile(kW, kH, 4, 1)), Pattern::kLeftBlack, 1, 1, 0},
      {"pgx 8", fqx::kImageTypePgx, own(PgxFile(kW, kH, 8, true, false)), Pattern::kGreyQuadrants, 1, 8, 0},
      {"pgx 12 signed", fqx::kImageTypePgx, own(PgxFile(kW, kH, 12, false, true)), Pattern::kGreyQuadrants, 1, 8, 0},
      {"ras 24", fqx::kImageTypeRas, own(RasFile(kW, kH, 24, false, false)), Pattern::kQuadrants, 3, 24, 0},
      {"ras 32", fqx::kImageTypeRas, own(RasFile(kW, kH, 32, false, false)), Pattern::kQuadrants, 3, 32, 0},
      {"ras mapped", fqx::kImageTypeRas, own(RasFile(kW, kH, 8, false, true)), Pattern::kQuadrants, 3, 8, 0},
      {"ras rle grey", fqx::kImageTypeRas, own(RasFile(kW, kH, 8, true, false)), Pattern::kGreyQuadrants, 1, 8, 0},
      {"mng", kImageFormatMng, own(MngFile(kW, kH)), Pattern::kQuadrants, 3, 24, 2},
      {"jpeg", fqx::kImageTypeJpeg, own(JpegFile(kW, kH, 3, 95)), Pattern::kQuadrants, 3, 24, 0, 24},
      {"jpeg grey", fqx::kImageTypeJpeg, own(JpegFile(kW, kH, 1, 95)), Pattern::kGreyQuadrants, 1, 8, 0, 8},
      {"jpeg cmyk", fqx::kImageTypeJpeg, own(CmykJpegFile(kW, kH)), Pattern::kQuadrants, 3, 24, 0, 24},
      {"tiff rgb", fqx::kImageTypeTiff, [](const std::string& s) { return TiffFile(s, kW, kH, "rgb", 1, false); },
       Pattern::kQuadrants, 3, 24, 1},
      {"tiff grey lzw", fqx::kImageTypeTiff, [](const std::string& s) { return TiffFile(s, kW, kH, "grey", 1, true); },
       Pattern::kGreyQuadrants, 1, 8, 1},
      {"tiff palette", fqx::kImageTypeTiff,
       [](const std::string& s) { return TiffFile(s, kW, kH, "palette", 1, false); }, Pattern::kQuadrants, 3, 8, 1},
      {"tiff rgba", fqx::kImageTypeTiff, [](const std::string& s) { return TiffFile(s, kW, kH, "rgba", 1, true); },
       Pattern::kQuadrants, 4, 32, 1},
      {"gif", fqx::kImageTypeGif, own(GifFile(kW, kH, 1, false)), Pattern::kQuadrants, 3, 8, 1},
      {"gif interlaced", fqx::kImageTypeGif, own(GifFile(kW, kH, 1, true)), Pattern::kQuadrants, 3, 8, 1},
      {"jp2", fqx::kImageTypeJp2, own(Jpeg2000File(kW, kH, 3, true, 3)), Pattern::kQuadrants, 3, 24, 0},
      {"j2k grey", fqx::kImageTypeJpc, own(Jpeg2000File(kW, kH, 1, false, 3)), Pattern::kGreyQuadrants, 1, 8, 0},
      // The extension table gives .j2k the file's number: the signature decides.
      {"j2k as jp2", fqx::kImageTypeJp2, own(Jpeg2000File(kW, kH, 3, false, 3)), Pattern::kQuadrants, 3, 24, 0},
  };
}

TEST(ImageDecoders, EveryFormatDecodesItsFixture) {
  hdxtest::TempDir dir;
  for (const FormatCase& c : Cases()) {
    const Bytes bytes = c.make(dir.File("scratch"));
    ASSERT_FALSE(bytes.empty()) << c.name;
    Image image;
    ASSERT_TRUE(image.Decode(bytes, c.format)) << c.name;
    EXPECT_EQ(c.channels, image.GetChannels()) << c.name;
    EXPECT_EQ(c.bpp, image.GetBpp()) << c.name;
    EXPECT_EQ(c.frames, image.GetNumFrames()) << c.name;
    // No decode box is set, so both the source width and the decoded width, which ExpectPattern
    // asserts, equal kW.
    EXPECT_EQ(kW, image.GetSourceWidth()) << c.name;
    EXPECT_EQ(c.format, image.GetFormat()) << c.name;
    ExpectPattern(image, c.pattern, c.tolerance, c.name);

    // The same bytes without a format number: told apart by their content.
    Image detected;
    EXPECT_TRUE(detected.Decode(bytes, kImageFormatUnknown)) << c.name;
    // Detection must pick the same decoder: pixels compare byte for byte, the lossy JPEG cases
    // included.
    EXPECT_EQ(image.GetPixels(), detected.GetPixels()) << c.name;
  }
}

TEST(ImageDecoders, AlphaComesFromTheFile) {
  struct Case {
    const char* name;
    int format;
    Bytes bytes;
    uint8_t topLeft;
  };
  hdxtest::TempDir dir;
  const Case cases[] = {
      {"ico 32 alpha", fqx::kImageTypeIco, hdxtest::IcoFile({hdxtest::IcoImage32(kW, kH, 0x40)}), 0x40},
      {"ico 8 mask", fqx::kImageTypeIco, hdxtest::IcoFile({hdxtest::IcoImage8(kW, kH)}), 0x00},
      {"tga 32", fqx::kImageTypeTga, hdxtest::TgaFile(kW, kH, 2, 32, true), 0x40},
      {"tiff rgba", fqx::kImageTypeTiff, hdxtest::TiffFile(dir.File("t"), kW, kH, "rgba", 1, false), 0x40},
  };
  for (const Case& c : cases) {
    Image image;
    ASSERT_TRUE(image.Decode(c.bytes, c.format)) << c.name;
    ASSERT_TRUE(image.HasAlpha()) << c.name;
    const auto& p = image.GetPixels();
    // With four channels, byte 3 is the alpha of the top-left pixel. For the 8-bit icon, that
    // alpha comes from its mask and is 0.
    EXPECT_EQ(c.topLeft, p[3]) << c.name;
    // The last byte is the alpha of the bottom-right pixel, which must be opaque in every case.
    EXPECT_EQ(0xFF, p[p.size() - 1]) << c.name;
  }
}

TEST(ImageDecoders, FramesAreSelectedBeforeDecoding) {
  hdxtest::TempDir dir;
  struct Case {
    const char* name;
    int format;
    Bytes bytes;
    int frames;
  };
  const Case cases[] = {
      {"tiff pages", fqx::kImageTypeTiff, hdxtest::TiffFile(dir.File("t"), kW, kH, "rgb", 2, true), 2},
      {"mng", kImageFormatMng, hdxtest::MngFile(kW, kH), 2},
  };
  for (const Case& c : cases) {
    Image image;
    // Frame 1 is the second page or frame, which draws the reversed pattern.
    image.SetFrame(1);
    ASSERT_TRUE(image.Decode(c.bytes, c.format)) << c.name;
    EXPECT_EQ(c.frames, image.GetNumFrames()) << c.name;
    ExpectPattern(image, Pattern::kReversed, 0, c.name);
    // An index equal to the count is one past the last, so decoding fails and leaves the image
    // invalid.
    image.SetFrame(c.frames);
    EXPECT_FALSE(image.Decode(c.bytes, c.format)) << c.name;
    EXPECT_FALSE(image.IsValid()) << c.name;
  }

  // The second GIF frame paints the top-left quadrant black over the first.
  const Bytes gif = hdxtest::GifFile(kW, kH, 2, false);
  Image second;
  second.SetFrame(1);
  ASSERT_TRUE(second.Decode(gif, fqx::kImageTypeGif));
  EXPECT_EQ(2, second.GetNumFrames());
  // Frames are composed, so only the top-left quadrant turns black. The rest keeps the first
  // frame's colours: green at top right and white at bottom right.
  EXPECT_EQ(Rgb{}, PixelAt(second, 1, 1));
  EXPECT_EQ(hdxtest::kGreen, PixelAt(second, kW - 1, 0));
  EXPECT_EQ(hdxtest::kWhite, PixelAt(second, kW - 1, kH - 1));

  // Icons: each entry is a frame.
  const Bytes icons = hdxtest::IcoFile({hdxtest::IcoImage8(kW, kH), hdxtest::IcoImage32(16, 16, 0xFF)});
  Image icon;
  icon.SetFrame(1);
  ASSERT_TRUE(icon.Decode(icons, fqx::kImageTypeIco));
  EXPECT_EQ(2, icon.GetNumFrames());
  // Frame 1 is the 16 by 16, 32-bit entry, so size and depth come from it and not from the first
  // entry.
  EXPECT_EQ(16, icon.GetWidth());
  EXPECT_EQ(32, icon.GetBpp());
}

TEST(ImageDecoders, JpegDecodesOnlyWhatTheBoxNeeds) {
  const Bytes jpeg = hdxtest::JpegFile(320, 240, 3, 90);
  struct Case {
    int boxWidth, boxHeight, width, height;
  };
  // Scaling goes by whole eighths and never below the size fitted to the box. For 150 × 112, three
  // eighths give only 120 × 90, so four eighths are used. A box is never used to enlarge.
  const Case cases[] = {
      {0, 0, 320, 240},     // no box: full size
      {40, 40, 40, 30},     // one eighth is just enough
      {150, 150, 160, 120}, // 150 x 112 needs four eighths
      {400, 400, 320, 240}, // inside the box: full size
  };
  for (const Case& c : cases) {
    Image image;
    image.SetDecodeBox(c.boxWidth, c.boxHeight);
    ASSERT_TRUE(image.Decode(jpeg, fqx::kImageTypeJpeg));
    EXPECT_EQ(c.width, image.GetWidth()) << c.boxWidth;
    EXPECT_EQ(c.height, image.GetHeight()) << c.boxWidth;
    EXPECT_EQ(320, image.GetSourceWidth());
    EXPECT_EQ(240, image.GetSourceHeight());
    // A quarter of the way in lies the top-left quadrant, which is red at every scale.
    const Rgb topLeft = PixelAt(image, image.GetWidth() / 4, image.GetHeight() / 4);
    EXPECT_TRUE(topLeft.r > 230 && topLeft.g < 30 && topLeft.b < 30) << c.boxWidth;
  }
}

TEST(ImageDecoders, Jpeg2000DropsResolutionLevelsForABox) {
  const Bytes j2k = hdxtest::Jpeg2000File(64, 48, 3, false, 4);
  Image image;
  // Each dropped level halves both sides: 64 × 48 → 32 × 24 → 16 × 12, so two levels are dropped
  // to fit 16 × 16.
  image.SetDecodeBox(16, 16);
  ASSERT_TRUE(image.Decode(j2k, fqx::kImageTypeJpc));
  EXPECT_EQ(16, image.GetWidth());
  EXPECT_EQ(12, image.GetHeight());
  EXPECT_EQ(64, image.GetSourceWidth());
  EXPECT_EQ(48, image.GetSourceHeight());
  // Pixel (15, 11) is the bottom-right corner of the 16 × 12 RGB result; its blue byte is checked.
  const uint8_t* bottomRight = &image.GetPixels()[(11 * 16 + 15) * 3];
  EXPECT_GT(bottomRight[2], 200);
}

TEST(ImageDecoders, CameraRawDevelopsADng) {
  hdxtest::TempDir dir;
  const Bytes dng = hdxtest::DngFile(dir.File("raw.dng"), 64, 48);
  ASSERT_FALSE(dng.empty());
  Image image;
  ASSERT_TRUE(image.Decode(dng, kImageFormatRaw));
  EXPECT_EQ(64, image.GetSourceWidth());
  EXPECT_EQ(48, image.GetSourceHeight());
  EXPECT_EQ(3, image.GetChannels());
  // The left half was exposed far brighter than the right.
  const Rgb left = PixelAt(image, image.GetWidth() / 4, image.GetHeight() / 2);
  const Rgb right = PixelAt(image, image.GetWidth() * 3 / 4, image.GetHeight() / 2);
  EXPECT_GT(left.r + left.g + left.b, right.r + right.g + right.b + 100);

  // A shrink box lets it develop at half size.
  Image half;
  half.SetDecodeBox(16, 16);
  ASSERT_TRUE(half.Decode(dng, kImageFormatRaw));
  // Raw development halves rather than fitting the box: 64 wide comes out as 32, not 16.
  EXPECT_EQ(32, half.GetWidth());
  EXPECT_EQ(64, half.GetSourceWidth());
}

TEST(ImageDecoders, NoDecoderForPngOrMetafiles) {
  // A PNG signature and the start of the first chunk length. With no decoder for PNG, detection
  // finds nothing.
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  Image image;
  EXPECT_FALSE(image.Decode(png, kImageFormatUnknown));
  // A valid BMP under the WMF number still fails: a given number is not overridden by the content.
  EXPECT_FALSE(image.Decode(hdxtest::BmpFile(8, 6, 24), fqx::kImageTypeWmf));
  EXPECT_EQ(nullptr, DecoderFor(fqx::kImageTypeWmf));
  EXPECT_EQ(nullptr, DecoderFor(4));  // the kit's PNG number
}

TEST(ImageDecoders, WrongFormatNumberFails) {
  Image image;
  // Unlike the JPEG 2000 pair above, a number from another format is not corrected by the content.
  EXPECT_FALSE(image.Decode(hdxtest::BmpFile(8, 6, 24), fqx::kImageTypeJpeg));
  EXPECT_FALSE(image.Decode(hdxtest::JpegFile(8, 6, 3, 90), fqx::kImageTypeTiff));
  EXPECT_FALSE(image.Decode(hdxtest::GifFile(8, 6, 1, false), fqx::kImageTypePcx));
}

}  // namespace
}  // namespace hdx
