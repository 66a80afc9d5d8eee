/*
 * Builds a 24-bit BMP file in one buffer and writes it out. Reset sizes the buffer, keeping the
 * memory when the dimensions are unchanged, and rewrites both headers on every call. Row maps
 * top-down row numbers onto the bottom-up storage. WriteBitmapFile opens without following links,
 * accepts only a regular file, truncates it, then writes in a loop that survives partial writes.
 */
#include "Framepick/BitmapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace framepick {
namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

}  // namespace

// Rounds 3 bytes per pixel up to a multiple of 4: width 5 gives 15, plus 3 is 18, masked down to
// 16.
size_t BitmapStride(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

bool BitmapImage::Reset(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const size_t stride = BitmapStride(width);
  const size_t limit = std::numeric_limits<uint32_t>::max() - kBitmapPixelOffset;
  // The division keeps stride × height within the limit without overflowing, so the file-size
  // field (54 + pixel bytes) fits in 32 bits.
  if (stride > limit / static_cast<size_t>(height)) return false;
  const size_t pixelBytes = stride * static_cast<size_t>(height);
  if (width != m_width || height != m_height) {
    // kLead bytes come first so the pixel data starts aligned: kLead is 16 − 54 % 16 = 10, and 10
    // + 54 = 64.
    if (!m_bytes.Reset(kLead + kBitmapPixelOffset + pixelBytes)) {
      m_width = m_height = 0;
      m_stride = 0;
      throw std::bad_alloc();
    }
    m_width = width;
    m_height = height;
    m_stride = stride;
  }
  uint8_t* h = m_bytes.data() + kLead;
  h[0] = 'B';
  h[1] = 'M';
  // The headers are rewritten even when the memory is kept, because the pixel-byte count is
  // written fresh each time.
  Put32(h + 2, static_cast<uint32_t>(kBitmapPixelOffset + pixelBytes));
  Put32(h + 6, 0);
  Put32(h + 10, kBitmapPixelOffset);
  uint8_t* info = h + kBitmapFileHeaderSize;
  Put32(info + 0, kBitmapInfoHeaderSize);
  Put32(info + 4, static_cast<uint32_t>(width));
  Put32(info + 8, static_cast<uint32_t>(height));
  Put16(info + 12, 1);
  Put16(info + 14, 24);
  Put32(info + 16, 0);
  Put32(info + 20, static_cast<uint32_t>(pixelBytes));
  // Offsets 24 to 36 hold the four trailing zero words of the information header.
  for (size_t off = 24; off < kBitmapInfoHeaderSize; off += 4) Put32(info + off, 0);
  return true;
}

void BitmapImage::ClearPadding() {
  const size_t used = static_cast<size_t>(m_width) * 3;
  // A row of 3 × width bytes that is already a multiple of 4 has no padding; width 4 gives 12
  // bytes with a stride of 12.
  if (used == m_stride) return;
  for (int y = 0; y < m_height; ++y) std::memset(Row(y) + used, 0, m_stride - used);
}

int WriteBitmapFile(const std::string& path, const BitmapImage& image) {
  // An image with no successful Reset has size 0 and is refused.
  if (image.size() == 0) return EINVAL;
  // No O_TRUNC before the file is known to be regular; O_NONBLOCK keeps a
  // FIFO planted under the name from blocking the open.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    // A file of any other kind keeps its contents and reports EEXIST.
    err = EEXIST;
  } else if (ftruncate(fd, 0) != 0) {
    err = errno;
  } else {
    size_t done = 0;
    while (done < image.size()) {
      const ssize_t n = write(fd, image.data() + done, image.size() - done);
      // An interrupted write is retried; a write of zero bytes ends the loop with EIO.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<size_t>(n);
    }
  }
  // A close error is reported only when nothing failed before it.
  if (close(fd) != 0 && err == 0) err = errno;
  return err;
}

}  // namespace framepick
