// Icon and cursor files: a directory of images, each a DIB of twice the
// icon's height (the colour bits, then a 1-bit transparency mask) or a PNG,
// which this layer does not read. The frame is the directory entry; the
// result has an alpha channel.
#include <cstring>

#include "Thumb/Decoders/ByteCursor.h"
#include "Thumb/Decoders/ImageDecoders.h"
#include "libfqx/susie/fqx_dib.h"

namespace hdx {
namespace {

// A 6-byte directory header, then one 16-byte entry per image.
constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Bytes per DIB row, padded to 4. Width 10 at 1 bpp gives (10+31)/32*4 = 4; at 24 bpp,
// (240+31)/32*4 = 32.
uint64_t Stride(uint64_t width, unsigned bpp) { return (width * bpp + 31) / 32 * 4; }

}  // namespace

bool DecodeIco(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  ByteCursor dir(data);
  const uint16_t reserved = dir.Le16();
  const uint16_t type = dir.Le16();
  const uint16_t count = dir.Le16();
  if (!dir.Ok() || reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
  // Every directory entry must fit in the data, not only the requested one.
  if (request.frame < 0 || request.frame >= count || data.size() < kDirectorySize + kEntrySize * count) return false;

  ByteCursor entry(data, kDirectorySize + kEntrySize * static_cast<size_t>(request.frame));
  entry.Skip(8);
  uint32_t size = entry.Le32();
  const uint32_t offset = entry.Le32();
  if (offset >= data.size()) return false;
  // Writers get the size wrong often enough; the file's end bounds it anyway.
  if (size > data.size() - offset) size = static_cast<uint32_t>(data.size() - offset);
  const ImageBytes image = data.subspan(offset, size);
  // A PNG-compressed entry is refused.
  if (image.size() >= sizeof kPngSignature && std::memcmp(image.data(), kPngSignature, sizeof kPngSignature) == 0)
    return false;

  fqx::BITMAPINFOHEADER h;
  if (!fqx::ReadBitmapInfoHeader(image.data(), image.size(), &h) || h.biSize < 40 || h.biHeight < 2) return false;
  const unsigned bpp = h.biBitCount;
  if (bpp == 0 || bpp > 32) return false;
  // biHeight counts the colour rows and the mask rows together, so biHeight 64 gives a 32-row
  // icon.
  const int32_t height = h.biHeight / 2;
  // Palette entries: at 8 bpp or less, biClrUsed when it is set and below 2^bpp, else 2^bpp. 4 bpp
  // with biClrUsed 0 gives 16 entries, 64 bytes.
  const uint64_t colours =
      bpp <= 8 ? ((h.biClrUsed && h.biClrUsed < (1u << bpp)) ? h.biClrUsed : (1u << bpp)) : 0;
  const uint64_t masks = h.biCompression == fqx::kBiBitFields ? 12 : 0;
  // Colour bits follow the header, three 4-byte masks for bit fields, and the palette.
  const uint64_t bitsOffset = h.biSize + masks + 4 * colours;
  if (bitsOffset > image.size()) return false;

  // The DIB reader gets a header with the icon's own height.
  std::vector<uint8_t> info(image.begin(), image.begin() + static_cast<ptrdiff_t>(bitsOffset));
  // Header bytes 8 to 11 hold biHeight; they are overwritten little-endian with the halved height.
  for (int i = 0; i < 4; ++i) info[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
  const uint8_t* bits = image.data() + bitsOffset;
  const size_t bitsSize = image.size() - bitsOffset;
  fqx::FqxDibPixels dib;
  if (!fqx::DibToPixels(info.data(), info.size(), bits, bitsSize, request.maxPixels, &dib)) return false;

  const uint64_t width = static_cast<uint64_t>(dib.m_width);
  if (!AllocatePixels(out, dib.m_width, dib.m_height, 4, request)) return false;
  // Copies grey or RGB into RGBA and starts every pixel opaque.
  for (size_t i = 0, n = width * height; i < n; ++i) {
    uint8_t* p = &out->pixels[i * 4];
    if (dib.m_channels == 1) {
      p[0] = p[1] = p[2] = dib.m_pixels[i];
    } else {
      std::memcpy(p, &dib.m_pixels[i * 3], 3);
    }
    p[3] = 0xFF;
  }

  const bool plain = h.biCompression == fqx::kBiRgb || h.biCompression == fqx::kBiBitFields;
  const uint64_t colourStride = Stride(width, bpp);
  bool alphaSet = false;
  // In an uncompressed 32-bit image the fourth byte of each stored pixel is alpha. Rows are stored
  // bottom-up, hence height-1-y.
  if (plain && bpp == 32) {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = bits + colourStride * (height - 1 - y);
      for (uint64_t x = 0; x < width; ++x) {
        out->pixels[(y * width + x) * 4 + 3] = row[x * 4 + 3];
        alphaSet = alphaSet || row[x * 4 + 3] != 0;
      }
    }
  }
  const uint64_t maskStride = Stride(width, 1);
  const uint64_t maskAt = colourStride * height;
  // The 1-bit mask follows the colour rows. It is used only when no stored alpha was nonzero and
  // every mask row fits; a set bit, most significant first, makes a pixel transparent.
  if (plain && !alphaSet && maskAt <= bitsSize && (bitsSize - maskAt) / maskStride >= static_cast<uint64_t>(height)) {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = bits + maskAt + maskStride * (height - 1 - y);
      for (uint64_t x = 0; x < width; ++x) {
        const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
        out->pixels[(y * width + x) * 4 + 3] = transparent ? 0 : 0xFF;
      }
    }
  } else if (plain && bpp == 32 && !alphaSet) {
    for (size_t i = 0, n = width * height; i < n; ++i) out->pixels[i * 4 + 3] = 0xFF;
  }
  out->bpp = static_cast<int>(bpp);
  // frameCount is the number of directory entries.
  out->frameCount = count;
  return true;
}

}  // namespace hdx
