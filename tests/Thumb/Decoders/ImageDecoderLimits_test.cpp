// Our own decoders on broken input: cut files, absurd sizes, wrong fields.
// They must fail cleanly, never read outside the data, and never allocate
// for a size the data cannot back.
#include <gtest/gtest.h>

#include <string>

#include "Thumb/Decoders/ImageDecoders.h"
#include "Thumb/ImageFixtures.h"

namespace hdx {
namespace {

using hdxtest::Bytes;

// A decoder paired with the bytes of a small valid file that it must accept.
struct OwnFormat {
  const char* name;
  bool (*decode)(ImageBytes, const DecodeRequest&, DecodedImage*);
  Bytes bytes;
};

// Each fixture is 12 by 10 pixels, 120 in all, so the limit of 100 in
// PixelLimitIsCheckedBeforeAllocating refuses every one of them.
std::vector<OwnFormat> OwnFormats() {
  using namespace hdxtest;
  return {
      {"bmp", DecodeBmp, BmpFile(12, 10, 24)},         {"bmp rle", DecodeBmp, BmpRle8File(12, 10)},
      {"ico", DecodeIco, IcoFile({IcoImage8(12, 10)})},{"tga", DecodeTga, TgaFile(12, 10, 2, 24, false)},
      {"tga rle", DecodeTga, TgaFile(12, 10, 10, 32, true)},
      {"pcx", DecodePcx, PcxFile(12, 10, 8, 3)},       {"wbmp", DecodeWbmp, WbmpFile(12, 10)},
      {"pnm", DecodePnm, PnmFile(12, 10, 3, 255)},     {"pgx", DecodePgx, PgxFile(12, 10, 12, true, false)},
      {"ras", DecodeRas, RasFile(12, 10, 8, true, false)},
  };
}

// Whatever a decoder returns for a cut file, a picture it accepts is whole.
TEST(ImageDecoderLimits, CutFilesFailOrComeOutWhole) {
  for (const OwnFormat& f : OwnFormats()) {
    DecodedImage full;
    // The whole file must decode first, so any later refusal is caused by the cut.
    ASSERT_TRUE(f.decode(f.bytes, DecodeRequest{}, &full)) << f.name;
    // Every prefix is tried, from the empty one at n = 0 up to one byte short.
    for (size_t n = 0; n < f.bytes.size(); ++n) {
      const Bytes cut(f.bytes.begin(), f.bytes.begin() + static_cast<ptrdiff_t>(n));
      DecodedImage out;
      // Refusing is always allowed; only an accepted picture is checked.
      if (!f.decode(cut, DecodeRequest{}, &out)) continue;
      // The width is widened to size_t before multiplying. An accepted cut must still fill every
      // byte, for instance 12 × 10 × 3 = 360 for three channels.
      EXPECT_EQ(size_t(out.width) * out.height * out.channels, out.pixels.size()) << f.name << " cut at " << n;
    }
  }
}

TEST(ImageDecoderLimits, FilesCutInTheirPixelsFail) {
  // Formats whose pixels run to the end of the file: dropping the last byte
  // must fail, not leave a row undefined.
  for (const char* name : {"bmp", "tga", "wbmp", "pgx"}) {
    // Names compare exactly, so "bmp rle" and "tga rle" are not picked up here.
    for (const OwnFormat& f : OwnFormats()) {
      if (std::string(f.name) != name) continue;
      // Drops just the last byte, so only the end of the pixel data is missing.
      const Bytes cut(f.bytes.begin(), f.bytes.end() - 1);
      DecodedImage out;
      EXPECT_FALSE(f.decode(cut, DecodeRequest{}, &out)) << name;
    }
  }
}

TEST(ImageDecoderLimits, PixelLimitIsCheckedBeforeAllocating) {
  DecodeRequest small;
  small.maxPixels = 100;
  for (const OwnFormat& f : OwnFormats()) {
    DecodedImage out;
    EXPECT_FALSE(f.decode(f.bytes, small, &out)) << f.name;
    // The output staying empty shows the refusal came before any pixels were stored in it.
    EXPECT_TRUE(out.pixels.empty()) << f.name;
  }
}

// Headers claiming about 60000 x 60000 pixels over a few bytes of data.
TEST(ImageDecoderLimits, HugeSizesOverTinyDataFail) {
  using namespace hdxtest;
  // Takes the fixture by value and returns the patched copy, writing the bytes in order from `at`.
  // The offsets must lie inside the fixture.
  auto patch = [](Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t v : bytes) b[at++] = v;
    return b;
  };
  // Only three bytes of pixel data follow this text header, and only two follow the next one.
  const std::string pnm = "P6\n60000 60000\n255\n\x01\x02\x03";
  const std::string pgx = "PG ML +8 60000 60000\n\x01\x02";
  // Each entry overwrites header bytes of a small valid fixture; the wbmp file is written out
  // whole.
  const OwnFormat huge[] = {
      {"bmp", DecodeBmp, patch(BmpFile(4, 4, 24), 18, {0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0})},
      {"bmp rle", DecodeBmp, patch(BmpRle8File(4, 4), 18, {0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0})},
      {"tga", DecodeTga, patch(TgaFile(4, 4, 2, 24, false), 12, {0x60, 0xEA, 0x60, 0xEA})},
      {"tga rle", DecodeTga, patch(TgaFile(4, 4, 10, 24, false), 12, {0x60, 0xEA, 0x60, 0xEA})},
      {"pcx", DecodePcx, patch(PcxFile(4, 4, 8, 3), 8, {0x5F, 0xEA, 0x5F, 0xEA})},
      {"wbmp", DecodeWbmp, Bytes{0, 0, 0x83, 0xD4, 0x60, 0x83, 0xD4, 0x60, 0xFF}},
      {"pnm", DecodePnm, Bytes(pnm.begin(), pnm.end())},
      {"pgx", DecodePgx, Bytes(pgx.begin(), pgx.end())},
      {"ras", DecodeRas, patch(RasFile(4, 4, 24, false, false), 4, {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60})},
      {"ras rle", DecodeRas, patch(RasFile(4, 4, 8, true, false), 4, {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60})},
  };
  for (const OwnFormat& f : huge) {
    DecodedImage out;
    EXPECT_FALSE(f.decode(f.bytes, DecodeRequest{}, &out)) << f.name;
  }
}

TEST(ImageDecoderLimits, WrongFieldsAreRefused) {
  using namespace hdxtest;
  // Changes one byte; each case below is named for the field it breaks.
  auto patch = [](Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
  };
  const OwnFormat wrong[] = {
      {"bmp magic", DecodeBmp, patch(BmpFile(4, 4, 24), 0, 'X')},
      {"bmp bits offset past the end", DecodeBmp, patch(BmpFile(4, 4, 24), 13, 0x7F)},
      {"bmp depth", DecodeBmp, patch(BmpFile(4, 4, 24), 28, 7)},
      {"ico type", DecodeIco, patch(IcoFile({IcoImage8(8, 8)}), 2, 3)},
      {"ico offset past the end", DecodeIco, patch(IcoFile({IcoImage8(8, 8)}), 21, 0x7F)},
      {"tga image type", DecodeTga, patch(TgaFile(4, 4, 2, 24, false), 2, 4)},
      {"tga depth", DecodeTga, patch(TgaFile(4, 4, 2, 24, false), 16, 12)},
      {"pcx maker", DecodePcx, patch(PcxFile(4, 4, 8, 3), 0, 0x0B)},
      {"pcx planes", DecodePcx, patch(PcxFile(4, 4, 8, 3), 65, 5)},
      {"pcx bytes a line", DecodePcx, patch(PcxFile(4, 4, 8, 3), 66, 1)},
      {"wbmp type", DecodeWbmp, patch(WbmpFile(4, 4), 0, 1)},
      {"pnm kind", DecodePnm, patch(PnmFile(4, 4, 6, 255), 1, '7')},
      {"pgx endianness", DecodePgx, patch(PgxFile(4, 4, 8, true, false), 3, 'X')},
      {"ras magic", DecodeRas, patch(RasFile(4, 4, 24, false, false), 0, 0)},
      {"ras depth", DecodeRas, patch(RasFile(4, 4, 24, false, false), 15, 16)},
  };
  for (const OwnFormat& f : wrong) {
    DecodedImage out;
    EXPECT_FALSE(f.decode(f.bytes, DecodeRequest{}, &out)) << f.name;
  }
  // One picture per file in these formats.
  DecodeRequest second;
  // Frame 1 asks for the second picture, which none of these files holds.
  second.frame = 1;
  for (const OwnFormat& f : OwnFormats()) {
    // Icons are skipped because each icon entry counts as a frame.
    if (std::string(f.name) == "ico") continue;
    DecodedImage out;
    EXPECT_FALSE(f.decode(f.bytes, second, &out)) << f.name;
  }
}

}  // namespace
}  // namespace hdx
