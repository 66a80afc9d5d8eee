/*
 * Composes thumbnail cells into an RGB buffer: each compose call resizes and fills the background,
 * draws its content, then draws the outer 3-D frame last so it stays on top. ComposeJpegCell
 * decodes a file and passes it to ComposePictureCell, which fits and resamples the picture into
 * the cell less a 5-pixel margin and frames it in black. ComposeIconCell copies the icon pixels
 * whose alpha reaches 128.
 */
#include "View/ThumbCell.h"

#include "Thumb/Image.h"
#include "libfqx/susie/fqx_image_functions.h"

namespace hdx {

void RgbBuffer::Resize(int w, int h) {
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  // Every pixel becomes 0; a negative size gives an empty buffer.
  pixels.assign(static_cast<size_t>(width) * height * 3, 0);
}

void RgbBuffer::Fill(COLORREF colour) {
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    // The colour's bytes are stored lowest first, and Pixel passes them back to MakeRgb in the
    // same order.
    pixels[i] = static_cast<uint8_t>(colour & 0xFF);
    pixels[i + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
    pixels[i + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
  }
}

void RgbBuffer::SetPixel(int x, int y, COLORREF colour) {
  // Out-of-range writes are ignored, so callers may draw partly outside the buffer.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
  p[0] = static_cast<uint8_t>(colour & 0xFF);
  p[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
  p[2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
}

COLORREF RgbBuffer::Pixel(int x, int y) const {
  // Reads outside the buffer give 0.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
  return MakeRgb(p[0], p[1], p[2]);
}

void RgbBuffer::Frame(int left, int top, int right, int bottom, COLORREF leftTop, COLORREF rightBottom) {
  // An empty or inverted rectangle draws nothing.
  if (right <= left || bottom <= top) return;
  // As a 3-D frame is drawn: the top and left edges stop one short of the
  // far corners, which the right and bottom edges cover.
  for (int x = left; x < right - 1; ++x) SetPixel(x, top, leftTop);
  for (int y = top; y < bottom - 1; ++y) SetPixel(left, y, leftTop);
  for (int y = top; y < bottom; ++y) SetPixel(right - 1, y, rightBottom);
  for (int x = left; x < right; ++x) SetPixel(x, bottom - 1, rightBottom);
}

ThumbCellColors ThumbCellColorsOf(const ::ColorSet& colors) {
  return {colors[COLOR_SET_THUMB].back, colors[COLOR_SET_THUMB_LEFT_TOP].back,
          colors[COLOR_SET_THUMB_RIGHT_BOTTOM].back};
}

namespace {

void Background(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors) {
  cell->Resize(width, height);
  cell->Fill(colors.back);
}

void OuterFrame(RgbBuffer* cell, const ThumbCellColors& colors) {
  cell->Frame(0, 0, cell->width, cell->height, colors.leftTop, colors.rightBottom);
}

}  // namespace

void ComposeEmptyCell(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors) {
  Background(cell, width, height, colors);
  OuterFrame(cell, colors);
}

bool ComposePictureCell(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors, const Image& picture) {
  Background(cell, width, height, colors);
  bool drawn = false;
  if (picture.IsValid()) {
    const fqx::FittedRect place =
        fqx::FitImageRect(picture.GetSourceWidth(), picture.GetSourceHeight(), width - 10, height - 10);
    const int w = place.right - place.left, h = place.bottom - place.top;
    if (w > 0 && h > 0) {
      Image scaled = picture;
      // Resampling is skipped when the copy already has the fitted size; the const picture itself
      // is never resampled.
      if ((scaled.GetWidth() == w && scaled.GetHeight() == h) || scaled.Resample(w, h)) {
        const int channels = scaled.GetChannels();
        const uint8_t* from = scaled.GetPixels().data();
        for (int y = 0; y < h; ++y) {
          // The source is read as packed rows of w times `channels` bytes.
          for (int x = 0; x < w; ++x, from += channels) {
            const COLORREF c =
                channels >= 3 ? MakeRgb(from[0], from[1], from[2]) : MakeRgb(from[0], from[0], from[0]);
            cell->SetPixel(place.left + x, place.top + y, c);
          }
        }
        // The black frame overwrites the picture's outermost pixels.
        cell->Frame(place.left, place.top, place.right, place.bottom, 0, 0);
        drawn = true;
      }
    }
  }
  // Drawn even when no picture was drawn, so a failed picture leaves the empty cell.
  OuterFrame(cell, colors);
  return drawn;
}

bool ComposeJpegCell(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors,
                     const std::wstring& jpegPath) {
  Image picture;
  // The cell's picture box is passed to the loader before decoding.
  picture.SetDecodeBox(width - 10, height - 10);
  if (!picture.Load(jpegPath, fqx::kImageTypeJpeg)) {
    ComposeEmptyCell(cell, width, height, colors);
    return false;
  }
  return ComposePictureCell(cell, width, height, colors, picture);
}

void ComposeIconCell(RgbBuffer* cell, int width, int height, const ThumbCellColors& colors, const IconPixels& icon) {
  Background(cell, width, height, colors);
  if (icon.Valid()) {
    // Centring assumes 32 x 32: a 96 x 80 cell puts the icon at 32, 24; a larger icon runs right
    // and down from there, clipped by SetPixel.
    const int left = (width - 32) / 2, top = (height - 32) / 2;
    const uint8_t* p = icon.rgba.data();
    for (int y = 0; y < icon.height; ++y) {
      for (int x = 0; x < icon.width; ++x, p += 4) {
        // Alpha below 128 counts as transparent and leaves the background.
        if (p[3] < 128) continue;
        cell->SetPixel(left + x, top + y, MakeRgb(p[0], p[1], p[2]));
      }
    }
  }
  OuterFrame(cell, colors);
}

}  // namespace hdx
