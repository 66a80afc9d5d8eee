/*
 * Builds in-memory test images in many formats (BMP, ICO, TGA, PCX, WBMP, PNM, PGX, Sun raster,
 * MNG, JPEG, TIFF, GIF, JPEG 2000, DNG), each showing the same four-quadrant pattern so a
 * decoder's output can be checked pixel by pixel. QuadrantOf picks quadrant 0 to 3 for a pixel,
 * and QuadrantColour or kGreys turn it into a colour or grey. Most formats are written byte by
 * byte with the little- and big-endian helpers, and the PNG-style chunk, CRC-32 and stored zlib
 * helpers serve MNG. JPEG, TIFF, GIF and JPEG 2000 go through their libraries instead, and the
 * TIFF-based writers write a scratch file and read it back.
 */
#include "Thumb/ImageFixtures.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <tiffio.h>

#include "Thumb/JpegCodec.h"

namespace hdxtest {
namespace {

// Appends the low `bytes` bytes of v, lowest first; Le(b, 0x1234, 2) appends 0x34 0x12.
void Le(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Same bytes as Le but highest first; Be(b, 0x1234, 2) appends 0x12 0x34.
void Be(Bytes& b, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

Bytes ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector, which is what TiffFile and DngFile then
  // return.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// 40-byte DIB header.
Bytes DibHeader(int32_t width, int32_t height, int bpp, uint32_t compression, uint32_t colours) {
  // Fields go in their fixed order: header size, width, height, one plane, bits per pixel,
  // compression, a zero image size, two resolutions, colours used, zero important colours. A
  // positive height means rows are stored bottom-up, which every caller here follows; ICO callers
  // pass twice the image height.
  Bytes b;
  Le(b, 40, 4);
  Le(b, static_cast<uint32_t>(width), 4);
  Le(b, static_cast<uint32_t>(height), 4);
  Le(b, 1, 2);
  Le(b, static_cast<uint32_t>(bpp), 2);
  Le(b, compression, 4);
  Le(b, 0, 4);
  Le(b, 2835, 4);
  Le(b, 2835, 4);
  Le(b, colours, 4);
  Le(b, 0, 4);
  return b;
}

// The four quadrant colours as a BGR0 colour table.
void QuadrantTable(Bytes& b, int entries) {
  // Entries past the four quadrants are black; every caller asks for exactly four.
  for (int i = 0; i < entries; ++i) {
    const Rgb c = i < 4 ? QuadrantColour(i) : Rgb{};
    b.insert(b.end(), {c.b, c.g, c.r, 0});
  }
}

// Rows of quadrant indices, bottom-up, packed at `bpp` and padded to 32 bits.
Bytes IndexRows(int width, int height, int bpp) {
  // Each row rounds up to whole 32-bit words; width 5 at 4 bits is 20 bits, so (20 + 31) / 32 * 4
  // = 4 bytes.
  const int stride = (width * bpp + 31) / 32 * 4;
  Bytes bits(static_cast<size_t>(stride) * height);
  for (int y = 0; y < height; ++y) {
    // Image row y lands at file row height - 1 - y because the header's height is positive.
    uint8_t* row = &bits[static_cast<size_t>(height - 1 - y) * stride];
    for (int x = 0; x < width; ++x) {
      const int index = QuadrantOf(x, y, width, height);
      const int bit = x * bpp;
      // Pixels fill each byte from the high bits down; at 4 bits, x = 0 shifts by 4 and x = 1 by
      // 0. The buffer starts zeroed, so OR is enough.
      row[bit / 8] |= static_cast<uint8_t>(index << (8 - bpp - bit % 8));
    }
  }
  return bits;
}

Bytes BmpWrap(const Bytes& info, const Bytes& bits) {
  Bytes b = {'B', 'M'};
  // The 14-byte file header holds the total size and then, after four zero reserved bytes, the
  // offset where pixel data starts, right after the info block and any colour table or masks.
  Le(b, static_cast<uint32_t>(14 + info.size() + bits.size()), 4);
  Le(b, 0, 4);
  Le(b, static_cast<uint32_t>(14 + info.size()), 4);
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  // Bitwise reflected CRC-32 as PNG uses it; passing a previous result as crc continues it over
  // more bytes.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG-style chunk: length, type, data, CRC over type and data.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
  Be(out, static_cast<uint32_t>(data.size()), 4);
  // The CRC covers the four type letters and the data but not the length, so both are joined in
  // one buffer first.
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Be(out, Crc32(typed.data(), typed.size()), 4);
}

// A zlib stream of stored (uncompressed) blocks.
Bytes Stored(const Bytes& data) {
  Bytes z = {0x78, 0x01};
  size_t at = 0;
  do {
    // Stored blocks carry at most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465.
    // Empty data still emits one empty final block because the loop runs at least once.
    const size_t n = std::min<size_t>(data.size() - at, 65535);
    // The block header byte is 1 only on the last block, and the length follows with its ones'
    // complement, both little-endian.
    z.push_back(at + n == data.size() ? 1 : 0);
    Le(z, static_cast<uint32_t>(n), 2);
    Le(z, static_cast<uint32_t>(~n & 0xFFFF), 2);
    z.insert(z.end(), data.begin() + at, data.begin() + at + n);
    at += n;
  } while (at < data.size());
  // The stream ends with the Adler-32 of the raw data, big-endian, high sum first.
  uint32_t a = 1, b = 0;
  for (uint8_t c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be(z, b << 16 | a, 4);
  return z;
}

}  // namespace

// The right half and bottom half take the extra column and row when a size is odd; with width 5, x
// = 2 is already right. Top-left is 0, top-right 1, bottom-left 2 and bottom-right 3.
int QuadrantOf(int x, int y, int width, int height) { return (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0); }

Rgb QuadrantColour(int quadrant) {
  static const Rgb colours[4] = {kRed, kGreen, kBlue, kWhite};
  // & 3 keeps any input within the four-entry table.
  return colours[quadrant & 3];
}

// Pixels are row-major and top-down, with one grey byte or three RGB bytes each; any channel count
// other than 1 gives RGB.
Bytes QuadrantPixels(int width, int height, int channels) {
  Bytes p;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int q = QuadrantOf(x, y, width, height);
      if (channels == 1) {
        p.push_back(kGreys[q]);
      } else {
        const Rgb c = QuadrantColour(q);
        p.insert(p.end(), {c.r, c.g, c.b});
      }
    }
  return p;
}

Bytes BmpFile(int width, int height, int bpp) {
  // 1, 4 and 8 bits use a four-colour table and packed indices; other depths store colours
  // directly.
  if (bpp <= 8) {
    Bytes info = DibHeader(width, height, bpp, 0, 4);
    QuadrantTable(info, 4);
    return BmpWrap(info, IndexRows(width, height, bpp));
  }
  // 24-bit rows pad to four bytes; width 3 is 9 bytes, so the stride is 12.
  const int stride = (width * bpp / 8 + 3) / 4 * 4;
  Bytes bits(static_cast<size_t>(stride) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = QuadrantColour(QuadrantOf(x, y, width, height));
      uint8_t* p = &bits[static_cast<size_t>(height - 1 - y) * stride + x * (bpp / 8)];
      if (bpp == 24) {
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
      } else {  // 32 bits, masks R in the low byte
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 0x80;
      }
    }
  // Only 32 bits uses compression 3, whose three masks follow the header and put red in the low
  // byte, green in the next and blue in the third. The fourth byte, 0x80, is covered by none of
  // them.
  Bytes info = DibHeader(width, height, bpp, bpp == 32 ? 3 : 0, 0);
  if (bpp == 32) {
    Le(info, 0x000000FF, 4);
    Le(info, 0x0000FF00, 4);
    Le(info, 0x00FF0000, 4);
  }
  return BmpWrap(info, bits);
}

Bytes BmpRle8File(int width, int height) {
  // Compression 1 with the same four-colour table.
  Bytes info = DibHeader(width, height, 8, 1, 4);
  QuadrantTable(info, 4);
  Bytes bits;
  // Rows are written bottom-up, and each row is two encoded runs: width / 2 pixels of the left
  // quadrant's index and the rest of the right one (left + 1). A 0 0 ends the row, and 0 1 after
  // the last row ends the bitmap. Each count is one byte, so a half wider than 255 does not fit.
  for (int y = height - 1; y >= 0; --y) {
    const int left = QuadrantOf(0, y, width, height);
    bits.insert(bits.end(), {static_cast<uint8_t>(width / 2), static_cast<uint8_t>(left)});
    bits.insert(bits.end(), {static_cast<uint8_t>(width - width / 2), static_cast<uint8_t>(left + 1)});
    bits.insert(bits.end(), {0, 0});
  }
  bits.insert(bits.end(), {0, 1});
  return BmpWrap(info, bits);
}

Bytes IcoImage32(int width, int height, uint8_t topLeftAlpha) {
  // The DIB height is twice the image height, counting colour rows and the AND mask together;
  // IcoFile divides it back.
  Bytes b = DibHeader(width, height * 2, 32, 0, 0);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const int q = QuadrantOf(x, y, width, height);
      const Rgb c = QuadrantColour(q);
      // Only quadrant 0 gets topLeftAlpha, and the rest are opaque.
      b.insert(b.end(), {c.b, c.g, c.r, q == 0 ? topLeftAlpha : uint8_t{255}});
    }
  b.insert(b.end(), static_cast<size_t>((width + 31) / 32 * 4) * height, 0);  // mask, unused
  return b;
}

Bytes IcoImage8(int width, int height) {
  Bytes b = DibHeader(width, height * 2, 8, 0, 4);
  QuadrantTable(b, 4);
  const Bytes colour = IndexRows(width, height, 8);
  b.insert(b.end(), colour.begin(), colour.end());
  // The one-bit AND mask rows pad to 32 bits and are set for quadrant 0, so the top-left is masked
  // while the other quadrants stay opaque.
  const int maskStride = (width + 31) / 32 * 4;
  for (int y = height - 1; y >= 0; --y) {
    Bytes row(maskStride);
    for (int x = 0; x < width; ++x)
      if (QuadrantOf(x, y, width, height) == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// Each image must start with a DIB header from IcoImage32 or IcoImage8. The 6-byte header is
// followed by one 16-byte entry per image, then the images in the same order.
Bytes IcoFile(const std::vector<Bytes>& images) {
  Bytes b;
  Le(b, 0, 2);
  Le(b, 1, 2);
  Le(b, static_cast<uint32_t>(images.size()), 2);
  // The first image starts right after the directory; with two images that is 6 + 32 = 38.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const Bytes& image : images) {
    // The entry reads the width from the DIB width's low byte, the height from half the DIB height
    // and the bit count from byte 14. Only sizes under 256 come out right.
    const uint32_t width = image[4], height = image[8] / 2;
    b.insert(b.end(), {static_cast<uint8_t>(width), static_cast<uint8_t>(height), 0, 0});
    Le(b, 1, 2);
    Le(b, image[14], 2);
    Le(b, static_cast<uint32_t>(image.size()), 4);
    Le(b, offset, 4);
    offset += static_cast<uint32_t>(image.size());
  }
  for (const Bytes& image : images) b.insert(b.end(), image.begin(), image.end());
  return b;
}

Bytes TgaFile(int width, int height, int type, int depth, bool topDown) {
  // The low three bits pick the kind (1 uses a colour map, 3 greys, others true colour), and bit 8
  // asks for RLE; type 9 is mapped RLE.
  const int kind = type & 7;
  const bool rle = type & 8;
  // Mapped images set the colour-map flag and describe a four-entry map of 24-bit colours starting
  // at index 0.
  Bytes b = {0, static_cast<uint8_t>(kind == 1 ? 1 : 0), static_cast<uint8_t>(type)};
  Le(b, 0, 2);
  Le(b, kind == 1 ? 4 : 0, 2);
  b.push_back(kind == 1 ? 24 : 0);
  Le(b, 0, 4);
  Le(b, static_cast<uint32_t>(width), 2);
  Le(b, static_cast<uint32_t>(height), 2);
  b.push_back(static_cast<uint8_t>(depth));
  // 0x20 marks top-down row order, and 32-bit images declare 8 alpha bits.
  b.push_back(static_cast<uint8_t>((topDown ? 0x20 : 0) | (depth == 32 ? 8 : 0)));
  if (kind == 1)
    for (int i = 0; i < 4; ++i) {
      const Rgb c = QuadrantColour(i);
      b.insert(b.end(), {c.b, c.g, c.r});
    }
  // Pixels are gathered first in file order so the RLE pass can compare whole pixels.
  std::vector<Bytes> pixels;  // in file order
  for (int row = 0; row < height; ++row) {
    const int y = topDown ? row : height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const int q = QuadrantOf(x, y, width, height);
      const Rgb c = QuadrantColour(q);
      if (kind == 1) {
        pixels.push_back({static_cast<uint8_t>(q)});
      } else if (kind == 3) {
        pixels.push_back({kGreys[q]});
      } else if (depth == 16) {
        // Five bits per colour with red highest; white becomes 31 << 10 | 31 << 5 | 31 = 0x7FFF,
        // stored low byte first.
        const unsigned v = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
        pixels.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
      } else if (depth == 24) {
        pixels.push_back({c.b, c.g, c.r});
      } else {
        // 32-bit pixels keep alpha 0x40 in quadrant 0 and 0xFF elsewhere.
        pixels.push_back({c.b, c.g, c.r, static_cast<uint8_t>(q == 0 ? 0x40 : 0xFF)});
      }
    }
  }
  if (!rle) {
    for (const Bytes& p : pixels) b.insert(b.end(), p.begin(), p.end());
    return b;
  }
  // Runs of equal pixels, up to 128, crossing rows; single pixels as raw
  // packets of one.
  for (size_t i = 0; i < pixels.size();) {
    size_t n = 1;
    while (i + n < pixels.size() && n < 128 && pixels[i + n] == pixels[i]) ++n;
    // A run packet holds 0x80 | (count - 1) and one pixel, so 5 equal pixels give 0x84. A lone
    // pixel is a raw packet of one, header 0.
    b.push_back(static_cast<uint8_t>(n > 1 ? 0x80 | (n - 1) : 0));
    b.insert(b.end(), pixels[i].begin(), pixels[i].end());
    i += n;
  }
  return b;
}

Bytes PcxFile(int width, int height, int bits, int planes) {
  // Per the reading order of the PCX header, the fields are the marker, version 5, RLE encoding 1
  // and bits per pixel, followed by the window from (0, 0) to (width - 1, height - 1) and 72 by 72
  // resolution.
  Bytes b = {0x0A, 5, 1, static_cast<uint8_t>(bits)};
  Le(b, 0, 2);
  Le(b, 0, 2);
  Le(b, static_cast<uint32_t>(width - 1), 2);
  Le(b, static_cast<uint32_t>(height - 1), 2);
  Le(b, 72, 2);
  Le(b, 72, 2);
  Bytes palette16(48);
  for (int i = 0; i < 4; ++i) {
    const Rgb c = QuadrantColour(i);
    palette16[i * 3] = c.r, palette16[i * 3 + 1] = c.g, palette16[i * 3 + 2] = c.b;
  }
  b.insert(b.end(), palette16.begin(), palette16.end());
  b.push_back(0);
  b.push_back(static_cast<uint8_t>(planes));
  // Bytes per plane line round up to an even count; width 5 at 1 bit needs 1 byte, rounded to 2.
  const int bytesPerLine = ((width * bits + 7) / 8 + 1) / 2 * 2;
  Le(b, static_cast<uint32_t>(bytesPerLine), 2);
  Le(b, 1, 2);
  // The header is padded with zeros to its fixed 128 bytes before pixel data.
  b.resize(128, 0);
  for (int y = 0; y < height; ++y) {
    Bytes line(static_cast<size_t>(bytesPerLine) * planes);
    for (int x = 0; x < width; ++x) {
      const int q = QuadrantOf(x, y, width, height);
      const Rgb c = QuadrantColour(q);
      if (bits == 8 && planes == 3) {
        // 24-bit colour stores each line as three planes, all red, then all green, then all blue.
        line[x] = c.r, line[bytesPerLine + x] = c.g, line[2 * bytesPerLine + x] = c.b;
      } else if (bits == 8) {
        line[x] = static_cast<uint8_t>(q);
      } else if (planes == 1) {  // one bit: the right half white
        if (q & 1) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else {
        // With several 1-bit planes, bit p of the quadrant index goes to plane p, so quadrant 3
        // sets a bit in planes 0 and 1.
        for (int p = 0; p < planes; ++p)
          if ((q >> p) & 1) line[p * bytesPerLine + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    for (size_t i = 0; i < line.size();) {
      size_t n = 1;
      while (i + n < line.size() && n < 63 && line[i + n] == line[i]) ++n;
      // A single byte of 0xC0 or more would read as a count, so it too gets a count byte, 0xC1.
      if (n > 1 || line[i] >= 0xC0) b.push_back(static_cast<uint8_t>(0xC0 | n));
      b.push_back(line[i]);
      i += n;
    }
  }
  // Only 8-bit single-plane images get the 0x0C marker and a 256-entry palette at the end, with
  // the quadrant colours first and black after.
  if (bits == 8 && planes == 1) {
    b.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
      const Rgb c = i < 4 ? QuadrantColour(i) : Rgb{};
      b.insert(b.end(), {c.r, c.g, c.b});
    }
  }
  return b;
}

Bytes WbmpFile(int width, int height) {
  // The two leading zero bytes come before the width and height.
  Bytes b = {0, 0};
  auto multiByte = [&](uint32_t v) {
    Bytes groups;
    do {
      // Seven bits per byte, most significant group first, with the high bit set on all but the
      // last; 200 becomes 0x81 0x48.
      groups.insert(groups.begin(), static_cast<uint8_t>(v & 0x7F));
      v >>= 7;
    } while (v);
    for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
    b.insert(b.end(), groups.begin(), groups.end());
  };
  multiByte(static_cast<uint32_t>(width));
  multiByte(static_cast<uint32_t>(height));
  const int rowBytes = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    Bytes row(rowBytes);
    // Each row sets its bits for the left half only, packed from the high bit, with rows padded to
    // whole bytes.
    for (int x = 0; x < width / 2; ++x) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes PnmFile(int width, int height, int kind, int maximum) {
  // Kinds 1 and 4 are bitmaps with no maximum line, kinds 3 and 6 have three channels, kinds 1 to
  // 3 are text and kinds 4 to 6 binary.
  const bool bitmap = kind == 1 || kind == 4;
  const int channels = (kind == 3 || kind == 6) ? 3 : 1;
  std::string header = "P" + std::to_string(kind) + "\n# made by the test\n" + std::to_string(width) + " " +
                       std::to_string(height) + "\n";
  if (!bitmap) header += std::to_string(maximum) + "\n";
  Bytes b(header.begin(), header.end());
  const Bytes pixels = QuadrantPixels(width, height, channels);
  for (int y = 0; y < height; ++y) {
    Bytes packed((width + 7) / 8);
    for (int x = 0; x < width; ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * channels;
      if (bitmap) {  // 1 is black: the left half
        const bool black = x < width / 2;
        // The text bitmap writes one digit per pixel with no separators, and the row ends with a
        // newline below.
        if (kind == 1) Append(b, black ? "1" : "0");  // no space between bits
        if (black) packed[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        continue;
      }
      for (int c = 0; c < channels; ++c) {
        // Samples are rescaled from 0..255 to 0..maximum; 255 with maximum 15 gives 15, and with
        // 65535 gives 65535.
        const uint32_t v = pixels[i + c] * static_cast<uint32_t>(maximum) / 255;
        if (kind <= 3) {
          Append(b, std::to_string(v) + " ");
        } else if (maximum > 255) {
          // Maximums over 255 take two bytes per sample, high byte first.
          Be(b, v, 2);
        } else {
          b.push_back(static_cast<uint8_t>(v));
        }
      }
    }
    if (kind == 4) b.insert(b.end(), packed.begin(), packed.end());
    if (kind <= 3) b.push_back('\n');
  }
  return b;
}

Bytes PgxFile(int width, int height, int depth, bool bigEndian, bool isSigned) {
  // The header line names byte order (ML big-endian, LM little), sign, bit depth, width and
  // height.
  const std::string header = std::string("PG ") + (bigEndian ? "ML " : "LM ") + (isSigned ? "-" : "+") +
                             std::to_string(depth) + " " + std::to_string(width) + " " + std::to_string(height) + "\n";
  Bytes b(header.begin(), header.end());
  // Samples take 1, 2 or 4 bytes for depths up to 8, up to 16 and above.
  const int bytes = depth <= 8 ? 1 : depth <= 16 ? 2 : 4;
  const Bytes grey = QuadrantPixels(width, height, 1);
  for (uint8_t g : grey) {
    // Deeper samples shift the grey up and shallower ones scale it down. At depth 12, grey 255 is
    // 255 << 4 = 4080, and signed it becomes 4080 - 2048 = 2032.
    int64_t v = static_cast<int64_t>(g) << (depth > 8 ? depth - 8 : 0);
    if (depth < 8) v = g * ((1 << depth) - 1) / 255;
    if (isSigned) v -= int64_t{1} << (depth - 1);
    const uint32_t u = static_cast<uint32_t>(v);
    if (bigEndian) {
      Be(b, u, bytes);
    } else {
      Le(b, u, bytes);
    }
  }
  return b;
}

Bytes RasFile(int width, int height, int depth, bool rle, bool mapped) {
  Bytes rows;
  // Rows pad to 16 bits; width 5 at 8 bits is 5 bytes, padded to 6.
  const int rowBytes = (width * depth + 15) / 16 * 2;
  for (int y = 0; y < height; ++y) {
    Bytes row(rowBytes);
    for (int x = 0; x < width; ++x) {
      const int q = QuadrantOf(x, y, width, height);
      const Rgb c = QuadrantColour(q);
      if (depth == 8) {
        // 8-bit pixels hold the quadrant index when a colour map follows, otherwise its grey.
        row[x] = mapped ? static_cast<uint8_t>(q) : kGreys[q];
      } else {
        // True-colour pixels are blue, green, red; at 32 bits the first byte of each pixel is
        // skipped and left zero.
        uint8_t* p = &row[x * depth / 8 + (depth == 32 ? 1 : 0)];
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
      }
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  Bytes data;
  if (rle) {
    for (size_t i = 0; i < rows.size();) {
      size_t n = 1;
      while (i + n < rows.size() && n < 256 && rows[i + n] == rows[i]) ++n;
      // Runs over two bytes, and any 0x80, become 0x80, count - 1, value, so five zeros are 0x80 4
      // 0. Shorter runs are copied as they are.
      if (n > 2 || rows[i] == 0x80) {
        data.insert(data.end(), {0x80, static_cast<uint8_t>(n - 1), rows[i]});
        // A lone 0x80 is written as 0x80 0 with no value byte.
        if (n == 1) data.resize(data.size() - 1);  // 0x80 0: one literal 0x80
      } else {
        data.insert(data.end(), rows.begin() + i, rows.begin() + i + n);
      }
      i += n;
    }
  } else {
    data = rows;
  }
  Bytes b;
  Be(b, 0x59A66A95, 4);
  Be(b, static_cast<uint32_t>(width), 4);
  Be(b, static_cast<uint32_t>(height), 4);
  Be(b, static_cast<uint32_t>(depth), 4);
  Be(b, static_cast<uint32_t>(data.size()), 4);
  // The eight big-endian header words are the magic, width, height, depth, data length, type (2
  // for RLE, 1 otherwise), map type and map length. The 12-byte map holds four reds, then four
  // greens, then four blues.
  Be(b, rle ? 2 : 1, 4);
  Be(b, mapped ? 1 : 0, 4);
  Be(b, mapped ? 12 : 0, 4);
  if (mapped)
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 4; ++i) {
        const Rgb colour = QuadrantColour(i);
        b.push_back(c == 0 ? colour.r : c == 1 ? colour.g : colour.b);
      }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes MngFile(int width, int height) {
  // The MHDR chunk opens the stream, each frame is a complete embedded PNG (IHDR, IDAT, IEND), and
  // MEND closes it.
  Bytes b = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  Be(header, static_cast<uint32_t>(width), 4);
  Be(header, static_cast<uint32_t>(height), 4);
  Be(header, 1, 4);  // ticks per second
  Be(header, 2, 4);  // layers
  Be(header, 2, 4);  // frames
  Be(header, 2, 4);  // play time in ticks
  Be(header, 0, 4);  // simplicity: not stated
  Chunk(b, "MHDR", header);
  for (int frame = 0; frame < 2; ++frame) {
    Bytes ihdr;
    Be(ihdr, static_cast<uint32_t>(width), 4);
    Be(ihdr, static_cast<uint32_t>(height), 4);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    Chunk(b, "IHDR", ihdr);
    Bytes raw;
    for (int y = 0; y < height; ++y) {
      // Each raw row starts with a filter-type byte, which zlib then stores uncompressed.
      raw.push_back(0);  // no filter
      for (int x = 0; x < width; ++x) {
        const int q = QuadrantOf(x, y, width, height);
        // The second frame uses 3 - q, swapping quadrants corner to corner so the frames differ.
        const Rgb c = QuadrantColour(frame == 0 ? q : 3 - q);
        raw.insert(raw.end(), {c.r, c.g, c.b});
      }
    }
    Chunk(b, "IDAT", Stored(raw));
    Chunk(b, "IEND", {});
  }
  Chunk(b, "MEND", {});
  return b;
}

Bytes JpegFile(int width, int height, int channels, int quality) {
  Bytes out;
  const Bytes pixels = QuadrantPixels(width, height, channels);
  // Compression is delegated to hdx::EncodeJpeg with the same quadrant pixels.
  hdx::EncodeJpeg(pixels.data(), width, height, channels, quality, &out);
  return out;
}

Bytes CmykJpegFile(int width, int height) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and reports its size through buffer and size; it is copied
  // out and freed after compression ends.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  // jpeg_set_defaults bases its choices on in_color_space, so the colour space must be set before
  // it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  Bytes row(static_cast<size_t>(width) * 4);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = QuadrantColour(QuadrantOf(x, static_cast<int>(info.next_scanline), width, height));
      // Adobe's inverted CMYK: C = R, M = G, Y = B, K = 255 for no black.
      row[x * 4] = c.r, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.b, row[x * 4 + 3] = 255;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes TiffFile(const std::string& scratchPath, int width, int height, const std::string& kind, int pages, bool lzw) {
  // Returns an empty vector if the scratch file cannot be created; the bytes are read back from it
  // after closing.
  TIFF* tiff = TIFFOpen(scratchPath.c_str(), "w");
  if (!tiff) return {};
  const bool grey = kind == "grey";
  const bool palette = kind == "palette";
  const int samples = grey || palette ? 1 : kind == "rgba" ? 4 : 3;
  for (int page = 0; page < pages; ++page) {
    // Tags are set again for every page because each TIFFWriteDirectory starts a new directory.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 grey ? PHOTOMETRIC_MINISBLACK : palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    // Two rows per strip gives images taller than two rows several strips.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
    if (samples == 4) {
      const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (palette) {
      std::vector<uint16_t> r(256), g(256), bl(256);
      for (int i = 0; i < 4; ++i) {
        const Rgb c = QuadrantColour(i);
        // Colour-map entries are 16-bit, so c * 257 stretches 255 to 65535; the 252 unused entries
        // stay black.
        r[i] = static_cast<uint16_t>(c.r * 257), g[i] = static_cast<uint16_t>(c.g * 257),
        bl[i] = static_cast<uint16_t>(c.b * 257);
      }
      TIFFSetField(tiff, TIFFTAG_COLORMAP, r.data(), g.data(), bl.data());
    }
    if (pages > 1) {
      TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
      TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
    }
    Bytes row(static_cast<size_t>(width) * samples);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Page 1 turns the quadrants around, so pages can be told apart.
        const int q = page == 0 ? QuadrantOf(x, y, width, height) : 3 - QuadrantOf(x, y, width, height);
        const Rgb c = QuadrantColour(q);
        uint8_t* p = &row[static_cast<size_t>(x) * samples];
        if (grey) {
          p[0] = kGreys[q];
        } else if (palette) {
          p[0] = static_cast<uint8_t>(q);
        } else {
          p[0] = c.r, p[1] = c.g, p[2] = c.b;
          if (samples == 4) p[3] = q == 0 ? 0x40 : 0xFF;
        }
      }
      // Pixels are written one row at a time, top to bottom.
      TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  return ReadFile(scratchPath);
}

namespace {

// giflib output callback, which appends to the vector passed to EGifOpen as UserData and reports
// every byte written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

}  // namespace

Bytes GifFile(int width, int height, int frames, bool interlaced) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  if (!gif) return {};
  // The map has 8 entries: the four quadrant colours and four black ones, with 4 used as black and
  // 7 as the transparent index.
  GifColorType colours[8] = {};
  for (int i = 0; i < 4; ++i) {
    const Rgb c = QuadrantColour(i);
    colours[i] = {c.r, c.g, c.b};
  }
  ColorMapObject* map = GifMakeMapObject(8, colours);
  // Asks for the 89a header, which the graphics control blocks below use.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  for (int frame = 0; frame < frames; ++frame) {
    // Every frame has a delay of 10. Frame 0 has no transparency, while later frames draw quadrant
    // 0 black and leave the rest transparent through index 7.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, 10, frame == 0 ? NO_TRANSPARENT_COLOR : 7};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    std::vector<std::vector<GifPixelType>> rows(height, std::vector<GifPixelType>(width));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int q = QuadrantOf(x, y, width, height);
        rows[y][x] = static_cast<GifPixelType>(frame == 0 ? q : q == 0 ? 4 : 7);  // 4 is black, 7 see-through
      }
    if (interlaced) {
      // Interlaced rows go out in four passes: every eighth row from 0, every eighth from 4, every
      // fourth from 2, then every second from 1.
      static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) EGifPutLine(gif, rows[y].data(), width);
    } else {
      for (int y = 0; y < height; ++y) EGifPutLine(gif, rows[y].data(), width);
    }
  }
  // The map is freed only after the file is closed.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

namespace {

OPJ_SIZE_T WriteJ2k(void* buffer, OPJ_SIZE_T size, void* user) {
  // The stream state pairs the output bytes with a write position.
  auto* out = static_cast<std::pair<Bytes, size_t>*>(user);
  // Writes grow the vector as needed and overwrite at the position, so data written after a seek
  // back replaces earlier bytes.
  if (out->first.size() < out->second + size) out->first.resize(out->second + size);
  std::memcpy(out->first.data() + out->second, buffer, size);
  out->second += size;
  return size;
}
OPJ_OFF_T SkipJ2k(OPJ_OFF_T n, void* user) {
  auto* out = static_cast<std::pair<Bytes, size_t>*>(user);
  // Skipping forward moves the position and pads the vector with zeros up to it.
  out->second += static_cast<size_t>(n);
  if (out->first.size() < out->second) out->first.resize(out->second);
  return n;
}
OPJ_BOOL SeekJ2k(OPJ_OFF_T to, void* user) {
  static_cast<std::pair<Bytes, size_t>*>(user)->second = static_cast<size_t>(to);
  return OPJ_TRUE;
}

}  // namespace

Bytes Jpeg2000File(int width, int height, int channels, bool jp2, int resolutions) {
  // Each component is 8-bit, full size and unsampled.
  std::vector<opj_image_cmptparm_t> parts(channels);
  for (opj_image_cmptparm_t& p : parts) {
    std::memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(width);
    p.h = static_cast<OPJ_UINT32>(height);
    p.prec = 8;
  }
  // One channel gives a grey image, any other count sRGB; the image bounds are then set to the
  // full size.
  opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(channels), parts.data(),
                                        channels == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  image->x1 = static_cast<OPJ_UINT32>(width);
  image->y1 = static_cast<OPJ_UINT32>(height);
  const Bytes pixels = QuadrantPixels(width, height, channels);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    for (int c = 0; c < channels; ++c) image->comps[c].data[i] = pixels[i * channels + c];
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = resolutions;  // lossless by default
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &parameters, image);
  std::pair<Bytes, size_t> out;
  // OPJ_FALSE makes this an output stream, and the three callbacks give it the vector as its
  // target.
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  opj_stream_set_user_data(stream, &out, nullptr);
  opj_stream_set_write_function(stream, WriteJ2k);
  opj_stream_set_skip_function(stream, SkipJ2k);
  opj_stream_set_seek_function(stream, SeekJ2k);
  // The three steps run in order and stop at the first failure, in which case an empty vector is
  // returned.
  const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? out.first : Bytes{};
}

Bytes DngFile(const std::string& scratchPath, int width, int height) {
  TIFF* tiff = TIFFOpen(scratchPath.c_str(), "w");
  if (!tiff) return {};
  // The arrays describe a 2 by 2 colour filter repeat and an identity colour matrix.
  static const uint8_t version[] = {1, 4, 0, 0};
  static const uint16_t dims[] = {2, 2};
  static const uint8_t pattern[] = {0, 1, 1, 2};  // R G / G B
  static const float matrix[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  // One 16-bit CFA sample per pixel, uncompressed, in a single strip of the whole height.
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tiff, TIFFTAG_MAKE, "Harrowdex");
  TIFFSetField(tiff, TIFFTAG_MODEL, "Test");
  TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
  TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, version);
  TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Harrowdex Test");
  TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, dims);
  TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
  TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, matrix);
  TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
  std::vector<uint16_t> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    // The left half of every row is 60000 and the right half 2000, so the halves differ strongly
    // whatever the filter colour.
    for (int x = 0; x < width; ++x) row[x] = static_cast<uint16_t>(x < width / 2 ? 60000 : 2000);
    TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFClose(tiff);
  return ReadFile(scratchPath);
}

}  // namespace hdxtest
