/*
 * Checks the in-memory streams: the input stream's reads, end state and clamped seeks, and its
 * reply to a seekable interface query with reference counting. Also checks the output stream's
 * byte limit and its mode that only counts bytes.
 */
#include "libfqx/io/fqx_memory_streams.h"

#include <gtest/gtest.h>

#include <string>

namespace fqx {
namespace {

TEST(MemoryInputStream, ReadsSeeksAndShowsTheEnd) {
  const std::string bytes = "abcdef";
  FqxMemoryInputStream in(bytes);
  char buf[8] = {};
  EXPECT_EQ(in.GetAvailable(), 6u);
  EXPECT_EQ(in.Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(in.GetState(), kIOStateGood);
  // Only two bytes remain, so the short read sets kIOStateEnd at once.
  EXPECT_EQ(in.Read(buf, 8), 2u);
  EXPECT_EQ(in.GetState(), kIOStateEnd);
  EXPECT_EQ(in.Read(buf, 8), 0u);

  // Starting from the end at 6, a seek past the end clamps to 6. A target before 0 returns -1 and
  // leaves the position at 6, as the next row's 6 - 2 = 4 shows. An unknown origin 7 returns 0.
  const struct {
    int64_t offset;
    int origin;
    int64_t result;
  } kSeeks[] = {
      {1, kSeekBegin, 1}, {2, kSeekCurrent, 3},  {-1, kSeekEnd, 5}, {9, kSeekBegin, 6},
      {-7, kSeekEnd, -1}, {-2, kSeekCurrent, 4}, {0, 7, 0},
  };
  in.Seek(0, kSeekEnd);
  for (const auto& s : kSeeks) {
    SCOPED_TRACE(s.offset);
    EXPECT_EQ(in.Seek(s.offset, s.origin), s.result);
  }
  in.Seek(4, kSeekBegin);
  EXPECT_EQ(in.Tell(), 4);
  EXPECT_EQ(in.Read(buf, 8), 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
}

TEST(MemoryInputStream, AnswersAsSeekable) {
  const std::string bytes = "x";
  FqxMemoryInputStream in(bytes);
  void* seekable = nullptr;
  // The query takes a reference, and releasing it brings the count back to 1.
  ASSERT_EQ(in.QueryInterface(kGuidFqxXSeekable, &seekable), S_OK);
  EXPECT_EQ(seekable, static_cast<FqxXSeekable*>(&in));
  static_cast<FqxXSeekable*>(seekable)->Release();
  EXPECT_EQ(in.RefCount(), 1);
}

TEST(MemoryOutputStream, TakesUpToItsLimitThenFails) {
  FqxMemoryOutputStream out(5);
  EXPECT_EQ(out.Write("abc", 3), 3u);
  EXPECT_EQ(out.Write("defg", 4), 2u);  // cut short at the limit
  EXPECT_EQ(out.GetState(), kIOStateFailed);
  EXPECT_EQ(out.Write("h", 1), 0u);     // and nothing after
  EXPECT_EQ(out.Bytes(), "abcde");
  EXPECT_EQ(out.Size(), 5u);
  EXPECT_EQ(out.TakeBytes(), "abcde");
}

TEST(MemoryOutputStream, OnlyCountsWhenNotKeeping) {
  // With keeping off, Size still counts while Bytes stays empty, and the limit still cuts writes
  // short: 1000 bytes, then 500.
  FqxMemoryOutputStream out(UINT64_MAX, false);
  const std::string block(1000, 'z');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out.Write(block.data(), 1000), 1000u);
  EXPECT_EQ(out.Size(), 3000u);
  EXPECT_TRUE(out.Bytes().empty());
  FqxMemoryOutputStream limited(1500, false);
  EXPECT_EQ(limited.Write(block.data(), 1000), 1000u);
  EXPECT_EQ(limited.Write(block.data(), 1000), 500u);
  EXPECT_EQ(limited.GetState(), kIOStateFailed);
}

}  // namespace
}  // namespace fqx
