// Small pictures in every format of the image layer, written by the tests:
// with the libraries' encoders where they have one (JPEG, TIFF, GIF,
// JPEG 2000) and with writers of our own for the rest.
//
// Most show the quadrant pattern: top left red, top right green, bottom
// left blue, bottom right white (grey pictures: 0, 85, 170, 255), so a
// decoded picture shows whether its rows and columns came out in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hdxtest {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
inline constexpr uint8_t kGreys[4] = {0, 85, 170, 255};

// 0 top left, 1 top right, 2 bottom left, 3 bottom right.
int QuadrantOf(int x, int y, int width, int height);
Rgb QuadrantColour(int quadrant);

// Pixels of the pattern, top-down: 3 channels (RGB) or 1 (grey).
Bytes QuadrantPixels(int width, int height, int channels);

// Own writers. Sizes are free; the pattern needs even ones to be exact.
Bytes BmpFile(int width, int height, int bpp);           // 1/4/8 (palette), 24, 32 (bit fields)
Bytes BmpRle8File(int width, int height);
Bytes IcoFile(const std::vector<Bytes>& images);         // images made by IcoImage* below
Bytes IcoImage32(int width, int height, uint8_t topLeftAlpha);
Bytes IcoImage8(int width, int height);                  // top-left quadrant masked out
Bytes TgaFile(int width, int height, int type, int depth, bool topDown);
Bytes PcxFile(int width, int height, int bits, int planes);
Bytes WbmpFile(int width, int height);                   // left half white
Bytes PnmFile(int width, int height, int kind, int maximum);
Bytes PgxFile(int width, int height, int depth, bool bigEndian, bool isSigned);
Bytes RasFile(int width, int height, int depth, bool rle, bool mapped);
// Two frames: the pattern, then the pattern's colours turned around.
Bytes MngFile(int width, int height);

// Library writers.
Bytes JpegFile(int width, int height, int channels, int quality);
Bytes CmykJpegFile(int width, int height);  // inverted CMYK with an Adobe marker
// Pages of the pattern; photometric: "rgb", "grey", "palette", "rgba".
Bytes TiffFile(const std::string& scratchPath, int width, int height, const std::string& kind, int pages,
               bool lzw);
// Frame 0 the pattern; frame 1 (when two) paints the top-left quadrant
// black with the rest transparent; `interlaced` writes rows interlaced.
Bytes GifFile(int width, int height, int frames, bool interlaced);
Bytes Jpeg2000File(int width, int height, int channels, bool jp2, int resolutions);
// A 16-bit colour-filter-array DNG of the camera-RAW decoder's kind.
Bytes DngFile(const std::string& scratchPath, int width, int height);

}  // namespace hdxtest
