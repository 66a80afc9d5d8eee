// One cell picture of the file list's thumbnail mode, composed in memory so
// the renderer's thread never touches a bitmap: the THUMB background, the
// stored thumbnail shrunk into the cell less a margin of 5 with a black
// frame on its outermost pixels, or a 32 x 32 type icon centred, and a
// one-pixel 3-D frame round the whole cell. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Main/ColorSet.h"

namespace hdx {

class Image;

// Rows of RGB pixels, top row first, no padding.
struct RgbBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  void Resize(int w, int h);
  void Fill(COLORREF colour);
  void SetPixel(int x, int y, COLORREF colour);
  COLORREF Pixel(int x, int y) const;
  // A one-pixel frame on the outermost pixels of the rectangle: `leftTop`
  // on the top and left edges, `rightBottom` on the bottom and right edges
  // (which take the top-right and bottom-left corners).
  void Frame(int left, int top, int right, int bottom, COLORREF leftTop, COLORREF rightBottom);
};

// Rows of RGBA pixels of a type icon; drawn with its alpha as a mask.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool Valid() const { return width > 0 && height > 0 && rgba.size() == size_t(width) * height * 4; }
};

struct ThumbCellColors {
  COLORREF back = 0;         // THUMB
  COLORREF leftTop = 0;      // THUMB_LEFT_TOP
  COLORREF rightBottom = 0;  // THUMB_RIGHT_BOTTOM
};
ThumbCellColors ThumbCellColorsOf(const ::ColorSet& colors);

// Background and outer frame only.
void ComposeEmptyCell(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors);
// The cell with a decoded picture (any channel count) fitted and framed.
// False, leaving the empty cell, for an invalid picture.
bool ComposePictureCell(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors, const Image& picture);
// The cell with a JPEG file fitted and framed; a file that does not decode
// leaves the empty cell (false).
bool ComposeJpegCell(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors,
                     const std::wstring& jpegPath);
// The cell with the icon centred (none when `icon` is invalid).
void ComposeIconCell(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors, const IconPixels& icon);

}  // namespace hdx
