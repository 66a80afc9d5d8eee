/*
 * Checks DibToPixels, which decodes a DIB info block and its pixel bits into top-down rows of RGB
 * bytes, or one byte per pixel for a black-and-white table, and checks ReadBitmapInfoHeader.
 * Headers come from DibInfo, and expected pixels are written with Rgb as R, G, B bytes with no row
 * padding. The cases cover palette depths, 16-, 24- and 32-bit pixels, bit-field masks, RLE8 and
 * RLE4 with clipping, and inputs that must be refused without touching the output.
 */
#include "libfqx/susie/fqx_dib.h"

#include <gtest/gtest.h>

#include "dib_builder.h"

namespace fqx {
namespace {

using fqxtest::Bytes;
using fqxtest::DibInfo;

// Colours are 0x00RRGGBB, used both as palette entries and as input to Rgb.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Fails the test without aborting it if the decoder refuses, and allows up to kDibMaxPixels
// pixels.
FqxDibPixels Decode(const Bytes& info, const Bytes& bits) {
  FqxDibPixels out;
  EXPECT_TRUE(DibToPixels(info.data(), info.size(), bits.data(), bits.size(), kDibMaxPixels, &out));
  return out;
}

Bytes Rgb(std::initializer_list<uint32_t> colours) {
  Bytes b;
  for (uint32_t c : colours) {
    b.push_back(static_cast<uint8_t>(c >> 16));
    b.push_back(static_cast<uint8_t>(c >> 8));
    b.push_back(static_cast<uint8_t>(c));
  }
  return b;
}

TEST(DibToPixels, PalettedRowsComeBottomUp) {
  const Bytes info = DibInfo(2, 2, 8, kBiRgb, {kRed, kGreen, kBlue, kWhite}, 4);
  // The stored rows run bottom-up, so the output starts with the second stored row. That gives
  // indices 0 and 1 (red, green) and then 2 and 3 (blue, white).
  const Bytes bits = {2, 3, 0, 0,   // bottom row, padded to 4 bytes
                      0, 1, 0, 0};  // top row
  const FqxDibPixels p = Decode(info, bits);
  EXPECT_EQ(2, p.m_width);
  EXPECT_EQ(2, p.m_height);
  EXPECT_EQ(3, p.m_channels);
  EXPECT_EQ(8, p.m_bpp);
  EXPECT_EQ(Rgb({kRed, kGreen, kBlue, kWhite}), p.m_pixels);
}

TEST(DibToPixels, TrueColourRowsArePaddedToFourBytes) {
  // 24-bit pixels are stored as B, G, R. Three pixels take 9 bytes, padded to 12.
  const Bytes bits = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xEE, 0xEE, 0xEE};  // B,G,R x 3, padding
  EXPECT_EQ(Rgb({kBlue, kGreen, kRed}), Decode(DibInfo(3, 1, 24), bits).m_pixels);
}

TEST(DibToPixels, NegativeHeightMeansTopDown) {
  // With a negative height the rows are read in stored order. Bytes 00 00 FF are red, FF 00 00 are
  // blue, and each 3-byte row is padded to 4.
  const Bytes bits = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
  EXPECT_EQ(Rgb({kRed, kBlue}), Decode(DibInfo(1, -2, 24), bits).m_pixels);
}

TEST(DibToPixels, GreyTableGivesOneChannel) {
  // 1 bit a pixel, black and white: 9 pixels need two bytes, padded to four.
  const FqxDibPixels p = Decode(DibInfo(9, 1, 1, kBiRgb, {0x000000, 0xFFFFFF}), {0xA5, 0x80, 0, 0});
  EXPECT_EQ(1, p.m_channels);
  // 0xA5 is 10100101 and the top bit of 0x80 is 1, read from the most significant bit first. The 9
  // pixels 1,0,1,0,0,1,0,1,1 map to 255 or 0.
  EXPECT_EQ(Bytes({255, 0, 255, 0, 0, 255, 0, 255, 255}), p.m_pixels);
}

TEST(DibToPixels, FourBitIndicesHighNibbleFirst) {
  const Bytes info = DibInfo(3, 1, 4, kBiRgb, {kRed, kGreen, kBlue}, 3);
  // 0x20 gives indices 2 and 0 and the high nibble of 0x10 gives 1, so the pixels are blue, red,
  // green; the low nibble is unused.
  EXPECT_EQ(Rgb({kBlue, kRed, kGreen}), Decode(info, {0x20, 0x10, 0, 0}).m_pixels);
}

TEST(DibToPixels, IndexPastTheTableIsBlack) {
  const Bytes info = DibInfo(2, 1, 8, kBiRgb, {kRed}, 1);
  // Index 7 points past a one-entry table, so the second pixel comes out black.
  EXPECT_EQ(Rgb({kRed, 0}), Decode(info, {0, 7, 0, 0}).m_pixels);
}

// In 5-5-5 form, little-endian 00 7C is 0x7C00, a full red field, and E0 03 is 0x03E0, a full
// green field. Each 5-bit value of 31 scales to 255.
TEST(DibToPixels, SixteenBitsAreFiveFiveFiveUnlessBitFieldsSayOtherwise) {
  // 0x7C00 red, 0x03E0 green in 5-5-5.
  EXPECT_EQ(Rgb({kRed, kGreen}), Decode(DibInfo(2, 1, 16), {0x00, 0x7C, 0xE0, 0x03}).m_pixels);
  // 5-6-5 masks: 0xF800 red, 0x07E0 green.
  const Bytes info = DibInfo(2, 1, 16, kBiBitFields, {0xF800, 0x07E0, 0x001F});
  EXPECT_EQ(Rgb({kRed, kGreen}), Decode(info, {0x00, 0xF8, 0xE0, 0x07}).m_pixels);
}

TEST(DibToPixels, ThirtyTwoBitsWithMasksInAnyOrderDropAlpha) {
  const Bytes info = DibInfo(1, 1, 32, kBiBitFields, {0x000000FF, 0x0000FF00, 0x00FF0000});
  // With the red mask on the low byte, 0x11 is red, giving 0x112233. Without masks the 32-bit
  // order is B, G, R, X, giving 0x332211. The 0x80 fourth byte is dropped either way.
  EXPECT_EQ(Rgb({0x112233}), Decode(info, {0x11, 0x22, 0x33, 0x80}).m_pixels);
  EXPECT_EQ(Rgb({0x332211}), Decode(DibInfo(1, 1, 32), {0x11, 0x22, 0x33, 0x80}).m_pixels);
}

TEST(DibToPixels, RunLengthEightBits) {
  const Bytes info = DibInfo(4, 3, 8, kBiRle8, {0x000000, kRed, kGreen, kBlue});
  // Pixels never written, such as the top row's columns 0, 2 and 3, come out as black. The escape
  // 0,2,1,0 moves one column right on the same row.
  const Bytes bits = {
      3, 1, 0, 0,           // bottom row: red x 3, end of row
      0, 3, 2, 3, 2, 0,     // middle row: literal green blue green, padded
      0, 0,                 // end of row
      0, 2, 1, 0,           // move one right on the top row
      1, 3, 0, 1,           // one blue, end of picture
  };
  const FqxDibPixels p = Decode(info, bits);
  EXPECT_EQ(Rgb({0, kBlue, 0, 0,  //
                 kGreen, kBlue, kGreen, 0,  //
                 kRed, kRed, kRed, 0}),
            p.m_pixels);
}

TEST(DibToPixels, RunLengthFourBits) {
  const Bytes info = DibInfo(6, 1, 4, kBiRle4, {0x000000, kRed, kGreen});
  // A run of 3 from byte 0x12 alternates nibbles 1, 2, 1. The literal of 3 nibbles reads 2, 1, 2
  // from 0x21 and 0x20 and needs no extra padding byte.
  const Bytes bits = {3, 0x12, 0, 3, 0x21, 0x20, 0, 1};  // red green red, literal green red green, end
  EXPECT_EQ(Rgb({kRed, kGreen, kRed, kGreen, kRed, kGreen}), Decode(info, bits).m_pixels);
}

TEST(DibToPixels, RunsLeavingThePictureAreClipped) {
  const Bytes info = DibInfo(2, 1, 8, kBiRle8, {0x000000, kRed});
  // The 255-pixel run is cut to the 2-pixel width. After the jump to 200,200 everything lies
  // outside the picture, so the last run writes nothing.
  const Bytes bits = {255, 1, 0, 2, 200, 200, 9, 1};  // a long run, a jump far away, another run
  EXPECT_EQ(Rgb({kRed, kRed}), Decode(info, bits).m_pixels);
}

Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

TEST(DibToPixels, RefusesWhatItCannotRead) {
  struct Case {
    const char* name;
    Bytes info;
    Bytes bits;
  };
  // Each case must return false and leave out.m_width at 77. In "short bits", for example, three
  // 24-bit pixels need 9 bytes padded to 12, times 2 rows is 24 bytes, but only 23 are given.
  const Case cases[] = {
      {"short bits", DibInfo(3, 2, 24), Bytes(23)},
      {"zero width", DibInfo(0, 1, 24), Bytes(4)},
      {"zero height", DibInfo(1, 0, 24), Bytes(4)},
      {"seven bits", DibInfo(1, 1, 7), Bytes(4)},
      {"embedded JPEG", DibInfo(1, 1, 24, 4), Bytes(4)},
      {"run length of 24 bits", DibInfo(1, 1, 24, kBiRle8), Bytes(4)},
      {"masks missing", DibInfo(1, 1, 32, kBiBitFields), Bytes(4)},
      {"header cut", Cut(DibInfo(1, 1, 24), 39), Bytes(4)},
      {"too many pixels", DibInfo(70000, -70000, 1), Bytes(8)},
  };
  for (const Case& c : cases) {
    FqxDibPixels out;
    out.m_width = 77;
    EXPECT_FALSE(DibToPixels(c.info.data(), c.info.size(), c.bits.data(), c.bits.size(), kDibMaxPixels, &out))
        << c.name;
    EXPECT_EQ(77, out.m_width) << c.name;
  }
}

TEST(ReadBitmapInfoHeader, WidensACoreHeader) {
  // The 12-byte core header holds the size 12, a 16-bit width of 3, a height of 2, 1 plane and 8
  // bits per pixel. It is widened into a 40-byte header, and 11 bytes are too few to read.
  const Bytes core = {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 8, 0};
  BITMAPINFOHEADER h;
  ASSERT_TRUE(ReadBitmapInfoHeader(core.data(), core.size(), &h));
  EXPECT_EQ(40u, h.biSize);
  EXPECT_EQ(3, h.biWidth);
  EXPECT_EQ(2, h.biHeight);
  EXPECT_EQ(8, h.biBitCount);
  EXPECT_FALSE(ReadBitmapInfoHeader(core.data(), 11, &h));
}

}  // namespace
}  // namespace fqx
