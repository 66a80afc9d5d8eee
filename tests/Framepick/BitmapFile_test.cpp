/*
 * Tests the bitmap writer: byte-exact output for an odd width, rounding of the row stride, refusal
 * of sizes the format's 32-bit fields cannot hold, truncation of a longer existing file, and
 * refusal to write through links, FIFOs or folders. Expected bytes are built with little-endian
 * helpers, and each file lives in a temporary folder.
 */
#include "Framepick/BitmapFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/temp_dir.h"

namespace framepick {
namespace {

// Bytes of v lowest first, the order the header fields take in the file; Le16 does the same with
// two bytes.
std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string Le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// A 3 x 2 picture: stride 12 (9 bytes of pixels, 3 of padding).
BitmapImage SmallImage() {
  BitmapImage image;
  EXPECT_TRUE(image.Reset(3, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = image.Row(y) + x * 3;
      // Blue holds the pixel's position, so the row order in the file shows: row 1 starts 0x10 and
      // row 0 starts 0x00.
      p[0] = static_cast<uint8_t>(0x10 * y + x);  // blue
      p[1] = 0xA0;                                // green
      p[2] = 0xB0;                                // red
    }
  return image;
}

TEST(FramepickBitmap, GoldenBytesOfAnOddWidth) {
  hdxtest::TempDir dir;
  ASSERT_EQ(0, WriteBitmapFile(dir.File("snap0.bmp"), SmallImage()));
  // 78 = 14-byte file header + 40-byte info header + 2 rows of 12 bytes.
  const std::string expected = std::string("BM") + Le32(54 + 24)  // file size
                               + Le16(0) + Le16(0)                 // reserved
                               + Le32(54)                          // pixel offset
                               + Le32(40) + Le32(3) + Le32(2)      // header size, width, height (bottom up)
                               + Le16(1) + Le16(24)                // planes, bits
                               + Le32(0) + Le32(24)                // no compression, pixel bytes
                               + Le32(0) + Le32(0) + Le32(0) + Le32(0)
                               // bottom row (y = 1) first, each padded to 12 bytes
                               + std::string("\x10\xA0\xB0\x11\xA0\xB0\x12\xA0\xB0\0\0\0", 12)
                               + std::string("\x00\xA0\xB0\x01\xA0\xB0\x02\xA0\xB0\0\0\0", 12);
  EXPECT_EQ(expected, hdxtest::ReadAll(dir.File("snap0.bmp")));
}

TEST(FramepickBitmap, StrideIsPaddedToFourBytes) {
  const struct {
    int width;
    size_t stride;
  } kStrides[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {63, 192}, {64, 192}, {85, 256}, {1920, 5760}};
  for (const auto& s : kStrides) EXPECT_EQ(s.stride, BitmapStride(s.width)) << s.width;
}

TEST(FramepickBitmap, RefusesSizesTheFileCannotHold) {
  BitmapImage image;
  EXPECT_FALSE(image.Reset(0, 10));
  EXPECT_FALSE(image.Reset(10, -1));
  EXPECT_FALSE(image.Reset(1 << 20, 1 << 20));  // 3 TiB of pixels: past the 32-bit size field
  EXPECT_NE(0, WriteBitmapFile("/nonexistent-folder/x.bmp", image));
}

TEST(FramepickBitmap, ReplacesALongerRegularFile) {
  hdxtest::TempDir dir;
  const std::string path = dir.Write("snap0.bmp", std::string(5000, 'x'));
  ASSERT_EQ(0, WriteBitmapFile(path, SmallImage()));
  // 78 bytes means the old 5000 bytes were cut off, not just overwritten at the start.
  EXPECT_EQ(78u, hdxtest::ReadAll(path).size());
}

TEST(FramepickBitmap, LeavesEverythingButRegularFilesAlone) {
  hdxtest::TempDir dir;
  const std::string victim = dir.Write("victim.txt", "keep me");
  ASSERT_EQ(0, symlink(victim.c_str(), dir.File("link.bmp").c_str()));
  ASSERT_EQ(0, symlink(dir.File("absent.txt").c_str(), dir.File("dangling.bmp").c_str()));
  ASSERT_EQ(0, mkfifo(dir.File("fifo.bmp").c_str(), 0600));
  ASSERT_EQ(0, mkdir(dir.File("folder.bmp").c_str(), 0700));

  for (const char* name : {"link.bmp", "dangling.bmp", "fifo.bmp", "folder.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(0, WriteBitmapFile(dir.File(name), SmallImage()));
  }
  // A FIFO with a reader opens for writing; it is still no bitmap file.
  const int reader = open(dir.File("fifo.bmp").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The reader was opened with O_NONBLOCK so that open returned without waiting for a writer. With
  // a reader present, opening for writing would no longer fail, yet the writer is still expected
  // to refuse, with EEXIST.
  EXPECT_EQ(EEXIST, WriteBitmapFile(dir.File("fifo.bmp"), SmallImage()));
  close(reader);
  // The target keeps its text, so nothing was written through link.bmp.
  EXPECT_EQ("keep me", hdxtest::ReadAll(victim));
  struct stat st;
  EXPECT_NE(0, lstat(dir.File("absent.txt").c_str(), &st)) << "a dangling link must not create its target";
  // fifo.bmp must still be a FIFO, not replaced by a regular file.
  ASSERT_EQ(0, lstat(dir.File("fifo.bmp").c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace framepick
