// TIFF through libtiff, read from memory. Every directory is a frame; any
// photometric libtiff's RGBA reader knows comes out as grey, RGB or RGBA.
#include <algorithm>
#include <cstring>
#include <new>

#include <tiffio.h>

#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

// The read position over the in-memory bytes, shared by the callbacks through libtiff's handle.
struct MemoryFile {
  ImageBytes data;
  uint64_t at = 0;
};

// Copies up to size bytes from at; it returns fewer at the end and 0 past it.
tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(handle);
  if (size <= 0 || f->at >= f->data.size()) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), f->data.size() - f->at);
  std::memcpy(buffer, f->data.data() + f->at, n);
  f->at += n;
  return static_cast<tmsize_t>(n);
}
// Every write reports 0 bytes, in line with the read-only open.
tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }
// A position past the end is kept as it is; Read then returns 0.
toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(handle);
  uint64_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->data.size() : 0;
  f->at = base + offset;
  return f->at;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }
// Mode "rm" asks libtiff not to map the file; this returns 0 regardless.
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}
// Drops errors and warnings; returning 1 marks them handled.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// One open TIFF over memory, closed with the object.
class TiffReader {
 public:
  // If the options cannot be allocated, m_tiff stays null and get reports the failure.
  TiffReader(ImageBytes data, uint64_t maxBytes) : m_file{data, 0} {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    // Caps any single libtiff allocation at maxBytes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxBytes));
    m_tiff = TIFFClientOpenExt("memory", "rm", &m_file, Read, Write, Seek, Close, Size, Map, Unmap, options);
    TIFFOpenOptionsFree(options);
  }
  ~TiffReader() {
    if (m_tiff) TIFFClose(m_tiff);
  }
  TiffReader(const TiffReader&) = delete;
  TiffReader& operator=(const TiffReader&) = delete;

  TIFF* get() const { return m_tiff; }

 private:
  // libtiff keeps &m_file as its handle, so the object must not be copied, and copying is deleted.
  MemoryFile m_file;
  TIFF* m_tiff = nullptr;
};

}  // namespace

// Opens the data and selects the requested directory, then reads its tags and picks the channel
// count. The whole directory is read as a top-left RGBA raster, then converted to grey, RGB or
// straight RGBA.
bool DecodeTiff(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  // Fewer than 8 bytes cannot hold a TIFF header.
  if (data.size() < 8 || request.frame < 0) return false;
  // The RGBA raster takes four bytes a pixel; nothing libtiff allocates on
  // its own needs more.
  TiffReader reader(data, request.maxPixels * 4);
  TIFF* tiff = reader.get();
  if (!tiff) return false;
  const tdir_t directories = TIFFNumberOfDirectories(tiff);
  // Frames count from 0, so the frame number is the directory index.
  if (request.frame >= static_cast<int>(directories) || !TIFFSetDirectory(tiff, static_cast<tdir_t>(request.frame)))
    return false;

  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 1;
  uint16_t samples = 1;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  // Width and height stay 0 when their tags are missing, which fails here.
  if (width == 0 || height == 0 || uint64_t{width} * height > request.maxPixels) return false;

  // Grey needs a min-is-black or min-is-white photometric and one sample besides the extras, e.g.
  // 2 samples with 1 extra.
  const bool grey = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                    samples - extraCount == 1;
  // e.g. 4 samples with 1 extra and no grey gives 4 > 3, so alpha is kept.
  const bool alpha = extraCount > 0 && samples > (grey ? 1 : 3);
  const int channels = grey ? 1 : alpha ? 4 : 3;

  std::vector<uint32_t> raster;
  try {
    // An allocation failure returns false instead of throwing.
    raster.resize(size_t{width} * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) return false;
  if (!AllocatePixels(out, width, height, channels, request)) return false;
  for (size_t i = 0; i < raster.size(); ++i) {
    const uint32_t abgr = raster[i];
    uint8_t* p = &out->pixels[i * channels];
    // For grey the red byte carries the value, since the RGBA reader expands grey into equal R, G
    // and B.
    p[0] = static_cast<uint8_t>(TIFFGetR(abgr));
    if (channels == 1) continue;
    p[1] = static_cast<uint8_t>(TIFFGetG(abgr));
    p[2] = static_cast<uint8_t>(TIFFGetB(abgr));
    if (channels != 4) continue;
    // libtiff hands out colours multiplied by alpha; ours are not.
    const unsigned a = TIFFGetA(abgr);
    p[3] = static_cast<uint8_t>(a);
    // Undoes the premultiplication with rounding; e.g. a=128 and stored 64 give (16320+64)/128 =
    // 128. Pixels with alpha 0 or 255 stay as they are, and min caps any overshoot.
    for (int c = 0; c < 3 && a && a < 255; ++c) p[c] = static_cast<uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
  }
  // Palette images report their index depth, grey is capped at 8, and the rest give 24 or 32 from
  // their channels.
  if (photometric == PHOTOMETRIC_PALETTE) {
    out->bpp = bits;
  } else if (grey) {
    out->bpp = bits < 8 ? bits : 8;
  } else {
    out->bpp = alpha ? 32 : 24;
  }
  // Every directory counts as a frame.
  out->frameCount = static_cast<int>(directories);
  return true;
}

}  // namespace hdx
