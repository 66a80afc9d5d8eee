// GIF through giflib's record reader, so every size is checked before
// anything is allocated. Frame n is the canvas after frames 0 to n, drawn
// with their transparency and disposal; every image of the file counts as a
// frame.
#include <algorithm>
#include <cstring>
#include <new>

#include <gif_lib.h>

#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

// After the requested frame, images are only skipped and counted, and counting stops at 65536, so
// frameCount is capped there.
constexpr int kMaxCountedFrames = 1 << 16;

// Read position for giflib's input callback; at never passes data.size().
struct Source {
  ImageBytes data;
  size_t at = 0;
};

// Copies at most the bytes left from the current position and returns how many it gave: 10 asked
// with 4 left gives 4. A negative size reads nothing.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int size) {
  auto* s = static_cast<Source*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), s->data.size() - s->at);
  std::memcpy(buffer, s->data.data() + s->at, n);
  s->at += n;
  return static_cast<int>(n);
}

class GifReader {
 public:
  // DGifOpen reads the file header through ReadBytes; on failure m_gif stays null and the error
  // code is dropped.
  explicit GifReader(Source* source) {
    int error = 0;
    m_gif = DGifOpen(source, ReadBytes, &error);
  }
  ~GifReader() {
    int error = 0;
    if (m_gif) DGifCloseFile(m_gif, &error);
  }
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;
  GifFileType* get() const { return m_gif; }

 private:
  GifFileType* m_gif = nullptr;
};

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// True when every entry has equal red, green and blue; a map with no colours counts as neutral.
bool NeutralMap(const ColorMapObject* map) {
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    if (c.Red != c.Green || c.Green != c.Blue) return false;
  }
  return true;
}

// The canvas with what frame compositing needs.
class Canvas {
 public:
  Canvas(int width, int height, std::vector<uint8_t>* pixels) : m_width(width), m_height(height), m_pixels(*pixels) {}

  // Clips the rectangle to the canvas, so a frame rectangle partly outside it fills only the part
  // inside.
  void Fill(const Rect& r, GifColorType c) {
    for (int y = std::max(r.top, 0); y < std::min(r.top + r.height, m_height); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.left + r.width, m_width); ++x) Set(x, y, c);
  }
  // Set does no bounds check of its own; Fill clips, and DrawImage skips rows and columns at or
  // past the canvas edge.
  void Set(int x, int y, GifColorType c) {
    uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 3];
    p[0] = c.Red;
    p[1] = c.Green;
    p[2] = c.Blue;
  }
  int width() const { return m_width; }
  int height() const { return m_height; }
  std::vector<uint8_t>& pixels() { return m_pixels; }

 private:
  int m_width;
  int m_height;
  // Refers to out->pixels, so restoring a saved canvas writes straight into the decoded image.
  std::vector<uint8_t>& m_pixels;
};

// Reads and discards an image's compressed blocks, so the record loop can move on without decoding
// pixels.
bool SkipImageData(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
  while (block)
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// Reads an extension; a graphic control block goes to `control`.
bool ReadExtension(GifFileType* gif, GraphicsControlBlock* control) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  // block[0] is the sub-block length, and a graphic control block needs 4 data bytes after it.
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) DGifExtensionToGCB(block[0], block + 1, control);
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// Draws the current image over the canvas, skipping transparent pixels.
bool DrawImage(GifFileType* gif, const ColorMapObject* map, int transparent, Canvas& canvas, std::vector<GifPixelType>& line) {
  const GifImageDesc& d = gif->Image;
  line.resize(size_t(d.Width));
  // Interlaced rows come in four passes: rows 0, 8, 16 and so on, then 4, 12 and so on, then every
  // 4th from 2, then every 2nd from 1. A 10-row image gives 0, 8; 4; 2, 6; 1, 3, 5, 7, 9.
  static const int kStart[] = {0, 4, 2, 1};
  static const int kStep[] = {8, 8, 4, 2};
  const int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = d.Interlace ? kStart[pass] : 0;
    const int step = d.Interlace ? kStep[pass] : 1;
    for (int row = start; row < d.Height; row += step) {
      // Every line is read, even one below the canvas, so the reader stays in step with the data.
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
      const int y = d.Top + row;
      if (y >= canvas.height()) continue;
      for (int col = 0; col < d.Width; ++col) {
        const int x = d.Left + col;
        // Indices beyond the colour map are skipped like the transparent one, leaving that canvas
        // pixel unchanged.
        if (x >= canvas.width() || line[col] == transparent || line[col] >= map->ColorCount) continue;
        canvas.Set(x, y, map->Colors[line[col]]);
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeGif(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0 || request.frame < 0) return false;
  Source source{data, 0};
  GifReader reader(&source);
  GifFileType* gif = reader.get();
  if (!gif) return false;
  // The canvas is the logical screen size and is checked against maxPixels before any frame is
  // read.
  if (!AllocatePixels(out, gif->SWidth, gif->SHeight, 3, request)) return false;

  const ColorMapObject* global = gif->SColorMap;
  GifColorType background{0, 0, 0};
  if (global && gif->SBackGroundColor < global->ColorCount) background = global->Colors[gif->SBackGroundColor];
  // grey starts from the background and is cleared by any drawn frame's map that is not neutral.
  bool grey = background.Red == background.Green && background.Green == background.Blue;
  Canvas canvas(gif->SWidth, gif->SHeight, &out->pixels);
  canvas.Fill({0, 0, canvas.width(), canvas.height()}, background);

  std::vector<uint8_t> saved;
  std::vector<GifPixelType> line;
  // Control from a graphic control extension applies only to the next image and is reset after it.
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  int previousDisposal = DISPOSAL_UNSPECIFIED;
  Rect previous;
  int frames = 0;
  bool done = false;  // the requested frame is on the canvas
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif, &control)) break;
      continue;
    }
    // Another record type or an unreadable descriptor ends the loop; the result still stands if
    // the requested frame was drawn.
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) break;
    const GifImageDesc& d = gif->Image;
    if (done) {
      if (++frames >= kMaxCountedFrames || !SkipImageData(gif)) break;
      continue;
    }
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : global;
    // A frame with no map, an empty size or more than maxPixels pixels fails the whole decode,
    // even after earlier frames were drawn.
    if (!map || d.Width <= 0 || d.Height <= 0 || uint64_t(d.Width) * uint64_t(d.Height) > request.maxPixels) return false;
    grey = grey && NeutralMap(map);
    // The previous frame's disposal is applied before drawing. Restore-to-background clears its
    // rectangle; restore-to-previous puts back the canvas saved before it was drawn.
    if (previousDisposal == DISPOSE_BACKGROUND) {
      canvas.Fill(previous, background);
    } else if (previousDisposal == DISPOSE_PREVIOUS && !saved.empty()) {
      canvas.pixels() = saved;
    }
    if (control.DisposalMode == DISPOSE_PREVIOUS) {
      try {
        saved = canvas.pixels();
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    if (!DrawImage(gif, map, control.TransparentColor, canvas, line)) return false;
    previousDisposal = control.DisposalMode;
    previous = {d.Left, d.Top, d.Width, d.Height};
    control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    // frames counts drawn images. done turns true when the image just drawn has index
    // request.frame, so frame 2 is done after the third image.
    done = frames++ == request.frame;
  }
  // A frame number past the last image, or a read error before it, fails.
  if (!done) return false;

  if (grey) {
    const size_t n = size_t(canvas.width()) * canvas.height();
    // Keeps each pixel's red byte in place; the read at 3i is never behind the write at i, so
    // going forward loses nothing.
    for (size_t i = 0; i < n; ++i) out->pixels[i] = out->pixels[i * 3];
    out->pixels.resize(n);
    out->channels = 1;
  }
  out->bpp = 8;
  out->frameCount = frames;
  return true;
}

}  // namespace hdx
