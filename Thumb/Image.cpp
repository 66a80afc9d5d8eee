/*
 * Loading reads a whole file into memory and passes it to Decode. Decode picks a decoder by format
 * number, telling the format from the bytes when it is unknown. It hands the decoder the frame and
 * decode box and moves the result in through Take. CreateFromPixels packs caller rows into the
 * same form. Resample, IncreaseBpp and DecreaseBpp change the pixels in place, and EncodeJpeg and
 * SaveJpeg write them out. Each loader clears first, so a failure leaves an empty image.
 */
#include "Thumb/Image.h"

#include <fcntl.h>

#include <cstring>
#include <memory>
#include <new>

#include "Thumb/ImageResample.h"
#include "Thumb/JpegCodec.h"
#include "platform/posix_file.h"

namespace hdx {

void Image::SetDecodeBox(int width, int height) {
  // Both sides must be positive or the box is off; e.g. 160x0 gives 0x0.
  m_boxWidth = width > 0 && height > 0 ? width : 0;
  m_boxHeight = width > 0 && height > 0 ? height : 0;
}

bool Image::Load(const std::wstring& path, int format) {
  Clear();
  platform::PosixFile file;
  if (!file.Open(path, O_RDONLY)) return false;
  const int64_t size = file.Size();
  // Empty files, a negative size and files over 1 GiB are refused before any allocation.
  if (size <= 0 || static_cast<uint64_t>(size) > kImageMaxFileBytes) return false;
  // Not zero-filled first: every byte used is read.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (!bytes) return false;
  const int64_t read = file.Read(bytes.get(), static_cast<size_t>(size));
  // A short read decodes only the bytes that came in.
  if (read <= 0) return false;
  return Decode(ImageBytes(bytes.get(), static_cast<size_t>(read)), format);
}

bool Image::Decode(ImageBytes bytes, int format) {
  Clear();
  if (format == kImageFormatUnknown) format = DetectImageFormat(bytes);
  const ImageDecoder decoder = DecoderFor(format);
  if (!decoder) return false;
  DecodeRequest request;
  request.frame = m_frame;
  request.boxWidth = m_boxWidth;
  request.boxHeight = m_boxHeight;
  DecodedImage decoded;
  // A decoder that reports success with no pixels still counts as a failure, so IsValid stays
  // meaningful.
  if (!decoder(bytes, request, &decoded) || decoded.pixels.empty()) return false;
  Take(std::move(decoded), format);
  return true;
}

bool Image::CreateFromPixels(int width, int height, int channels, const uint8_t* pixels, size_t stride, int bpp) {
  Clear();
  if (!pixels || width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4)) return false;
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  if (stride < rowBytes) return false;
  DecodedImage d;
  if (!AllocatePixels(&d, width, height, channels, DecodeRequest{})) return false;
  // Each row is copied without its padding, so the stored pixels are tightly packed at width *
  // channels bytes a row.
  for (int y = 0; y < height; ++y) std::memcpy(&d.pixels[y * rowBytes], pixels + y * stride, rowBytes);
  // e.g. 3 channels with bpp 0 gives 24.
  d.bpp = bpp > 0 ? bpp : channels * 8;
  Take(std::move(d), kImageFormatUnknown);
  return true;
}

void Image::Clear() {
  m_pixels.clear();
  // shrink_to_fit hands the memory back, not just the size.
  m_pixels.shrink_to_fit();
  m_width = m_height = m_sourceWidth = m_sourceHeight = m_channels = m_bpp = m_frameCount = 0;
  m_format = kImageFormatUnknown;
}

void Image::Take(DecodedImage&& d, int format) {
  m_pixels = std::move(d.pixels);
  m_width = d.width;
  m_height = d.height;
  // When a decoder leaves the source size unset, the pixel size is used.
  m_sourceWidth = d.sourceWidth > 0 ? d.sourceWidth : d.width;
  m_sourceHeight = d.sourceHeight > 0 ? d.sourceHeight : d.height;
  m_channels = d.channels;
  m_bpp = d.bpp;
  m_frameCount = d.frameCount;
  m_format = format;
}

bool Image::Resample(int width, int height) {
  if (!IsValid() || width <= 0 || height <= 0) return false;
  // The same size succeeds without touching the pixels.
  if (width == m_width && height == m_height) return true;
  std::vector<uint8_t> resized;
  if (!ResamplePixels(m_pixels.data(), m_width, m_height, m_channels, width, height, &resized)) return false;
  m_pixels = std::move(resized);
  m_width = width;
  m_height = height;
  return true;
}

bool Image::IncreaseBpp(int bpp) {
  // Only 24 or 32 and never below the current depth; e.g. 8-bit grey to 24 becomes 3 channels, and
  // to 32 becomes 4 with alpha 255.
  if (!IsValid() || bpp < m_bpp || (bpp != 24 && bpp != 32)) return false;
  const int channels = bpp == 32 ? 4 : m_channels == 1 ? 3 : m_channels;
  if (channels != m_channels) {
    const size_t count = static_cast<size_t>(m_width) * m_height;
    std::vector<uint8_t> wider;
    try {
      wider.resize(count * channels);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* s = &m_pixels[i * m_channels];
      uint8_t* d = &wider[i * channels];
      d[0] = s[0];
      d[1] = m_channels == 1 ? s[0] : s[1];
      d[2] = m_channels == 1 ? s[0] : s[2];
      if (channels == 4) d[3] = m_channels == 4 ? s[3] : 0xFF;
    }
    m_pixels = std::move(wider);
    m_channels = channels;
  }
  m_bpp = bpp;
  return true;
}

bool Image::DecreaseBpp(int bpp) {
  // Needs at least 24 bpp; 3-channel images only change their recorded depth.
  if (!IsValid() || bpp != 24 || m_bpp < 24) return false;
  if (m_channels == 4) {
    const size_t count = static_cast<size_t>(m_width) * m_height;
    // Works front to back: pixel i moves from 4i to 3i, never past a source not yet read, and
    // memmove handles the overlap.
    for (size_t i = 0; i < count; ++i) std::memmove(&m_pixels[i * 3], &m_pixels[i * 4], 3);
    m_pixels.resize(count * 3);
    m_channels = 3;
  }
  m_bpp = 24;
  return true;
}

bool Image::EncodeJpeg(std::vector<uint8_t>* out) const {
  if (!IsValid() || !out) return false;
  return hdx::EncodeJpeg(m_pixels.data(), m_width, m_height, m_channels, m_jpegQuality, out);
}

bool Image::SaveJpeg(const std::wstring& path) const {
  std::vector<uint8_t> jpeg;
  if (!EncodeJpeg(&jpeg)) return false;
  platform::PosixFile file;
  // O_NOFOLLOW refuses a symbolic link at path; new files get mode 0600.
  if (!file.Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600)) return false;
  if (file.Write(jpeg.data(), jpeg.size()) < 0) return false;
  // Close's result counts, since write errors can show up there.
  return file.Close();
}

}  // namespace hdx
