// The image layer: a picture in memory, loaded by format number from a file
// (JPEG, TIFF, GIF, JPEG 2000, MNG and camera RAW through their libraries;
// BMP, ICO, TGA, PCX, WBMP, PNM, PGX and Sun raster by our own decoders; no
// PNG, no WMF), with what the thumbnail store does to it: frame selection,
// resampling, bit-depth change and JPEG encoding with a quality. Drawing onto
// a window belongs to hdxui, which takes the pixels from here.
//
// Pixels are 8 bits a channel, top row first: one channel (grey), three
// (RGB) or four (RGBA). The bit depth is the picture's own as stored (1, 4,
// 8, 16, 24 or 32) until changed. One thread at a time per object; any
// number of objects may work at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Thumb/Decoders/ImageDecoders.h"
#include "Thumb/Decoders/ImageFormat.h"

namespace hdx {

// Files larger than this are not read.
inline constexpr uint64_t kImageMaxFileBytes = uint64_t{1} << 30;
inline constexpr int kDefaultJpegQuality = 90;

class Image {
 public:
  Image() = default;

  // The frame (page, image, icon) the next Load or Decode reads; 0 first.
  void SetFrame(int frame) { m_frame = frame; }
  int GetFrame() const { return m_frame; }
  // The box the caller will shrink the picture into (0 x 0: none). JPEG,
  // JPEG 2000 and camera RAW then decode no more pixels than the shrunk
  // size needs, so GetWidth may be below GetSourceWidth afterwards.
  void SetDecodeBox(int width, int height);

  // Reads and decodes a file. `format` is a number of
  // fqx::GetImageTypeFromExtension, kImageFormatMng, kImageFormatRaw, or
  // kImageFormatUnknown to tell the format from the bytes. On failure the
  // image is empty.
  bool Load(const std::wstring& path, int format);
  bool Decode(ImageBytes bytes, int format);

  // A picture from rows of pixels, `stride` bytes apart; `bpp` 0 means
  // 8 bits a channel.
  bool CreateFromPixels(int width, int height, int channels, const uint8_t* pixels, size_t stride, int bpp = 0);
  void Clear();

  bool IsValid() const { return !m_pixels.empty(); }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // The picture's size in its file (the pixel size when not loaded).
  int GetSourceWidth() const { return m_sourceWidth; }
  int GetSourceHeight() const { return m_sourceHeight; }
  int GetBpp() const { return m_bpp; }
  // Frames in the file for formats that have them (TIFF pages, GIF and MNG
  // frames, icons), else 0.
  int GetNumFrames() const { return m_frameCount; }
  // The format the last Load or Decode read.
  int GetFormat() const { return m_format; }
  int GetChannels() const { return m_channels; }
  bool IsGrayScale() const { return m_channels == 1; }
  bool HasAlpha() const { return m_channels == 4; }
  const std::vector<uint8_t>& GetPixels() const { return m_pixels; }

  // Resizes with a bicubic filter, edge pixels repeated beyond the edges.
  bool Resample(int width, int height);
  // To 24: grey becomes RGB; to 32: an opaque alpha channel is added.
  bool IncreaseBpp(int bpp);
  // To 24 only: the alpha channel is dropped (nothing to diffuse at 8 bits
  // a channel).
  bool DecreaseBpp(int bpp);

  void SetJpegQuality(int quality) { m_jpegQuality = quality; }
  int GetJpegQuality() const { return m_jpegQuality; }
  bool EncodeJpeg(std::vector<uint8_t>* out) const;
  // Writes the JPEG to `path` (created 0600 when new, never through a
  // symbolic link); false when encoding or writing fails.
  bool SaveJpeg(const std::wstring& path) const;

 private:
  void Take(DecodedImage&& decoded, int format);

  std::vector<uint8_t> m_pixels;
  int m_width = 0;
  int m_height = 0;
  int m_sourceWidth = 0;
  int m_sourceHeight = 0;
  int m_channels = 0;
  int m_bpp = 0;
  int m_frameCount = 0;
  int m_format = kImageFormatUnknown;
  int m_frame = 0;
  int m_boxWidth = 0;
  int m_boxHeight = 0;
  int m_jpegQuality = kDefaultJpegQuality;
};

}  // namespace hdx
