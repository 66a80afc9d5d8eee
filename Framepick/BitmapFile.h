// The bitmap files Framepick writes, "snap%d.bmp". Layout, all numbers
// little-endian:
//   0  2  "BM"
//   2  4  file size: 54 + pixel bytes
//   6  4  two reserved words, 0
//  10  4  54, the offset of the pixel bytes
//  14 40  information header: 40, width, height (positive: rows run bottom
//         up), 1 plane, 24 bits, no compression, pixel bytes, then four 0s
//  54     rows of blue-green-red triples, bottom row first, each padded with
//         zeros to a multiple of 4 bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Framepick/LargeMapping.h"

namespace framepick {

constexpr size_t kBitmapFileHeaderSize = 14;
constexpr size_t kBitmapInfoHeaderSize = 40;
constexpr size_t kBitmapPixelOffset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;

// A whole bitmap file in memory, headers filled in. The rows start on a
// 16-byte boundary, so a converter may write into them directly.
class BitmapImage {
 public:
  // False when the size is not positive or the file would pass 4 GiB. The
  // memory is kept when the size stays the same; std::bad_alloc when new
  // memory cannot be had.
  bool Reset(int width, int height);
  // Faults in the memory now, keeping its bytes: for a thread that would
  // otherwise wait, ahead of a frame's conversion.
  void Prefault() { m_bytes.Prefault(); }

  int width() const { return m_width; }
  int height() const { return m_height; }
  size_t stride() const { return m_stride; }
  // Row `y` counted from the top of the picture.
  uint8_t* Row(int y) { return m_bytes.data() + kLead + kBitmapPixelOffset + (m_height - 1 - y) * m_stride; }
  // Sets the padding at the end of every row to zero.
  void ClearPadding();

  // The file's bytes; none before the first Reset that succeeded.
  const uint8_t* data() const { return m_bytes.data() + kLead; }
  size_t size() const { return m_bytes.empty() ? 0 : m_bytes.size() - kLead; }

 private:
  // Unused bytes before the file, so that its rows come aligned.
  static constexpr size_t kLead = 16 - kBitmapPixelOffset % 16;

  int m_width = 0;
  int m_height = 0;
  size_t m_stride = 0;
  LargeMapping m_bytes;  // a frame's worth: see LargeMapping.h
};

// Bytes of one row: 3 per pixel, padded to a multiple of 4.
size_t BitmapStride(int width);

// Writes the image to `path`, replacing an existing regular file; a symbolic
// link or any other kind of file there is left alone and the write fails.
// Returns 0 or an errno value.
int WriteBitmapFile(const std::string& path, const BitmapImage& image);

}  // namespace framepick
