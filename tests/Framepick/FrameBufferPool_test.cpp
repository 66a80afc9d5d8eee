/*
 * Tests LargeMapping for its rounded sizes, alignment, zeroing, prefaulting and moves, then
 * FrameBufferPool installed in a decoder context. For each pixel format and size, a decoder with
 * the pool and a plain one are opened, and one buffer is requested from each through get_buffer2.
 * The pool's frame must match FFmpeg's line sizes and plane layout while keeping all planes in one
 * large-page-aligned buffer. That buffer is reused after release and outlives both decoder and
 * pool. Paletted frames are checked to still get a separate palette buffer.
 */
#include "Framepick/FrameBufferPool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Framepick/LargeMapping.h"

namespace framepick {
namespace {

// True when the address is a multiple of kLargePageSize.
bool LargeAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % kLargePageSize == 0; }

// Sizes round up to whole 2 MiB units: 2 MiB + 1 maps 4 MiB, and 6 MiB + 70 maps 8 MiB. size()
// still reports the size asked for.
TEST(FramepickLargeMapping, MappingsAreAlignedZeroedAndWritableToTheirEnd) {
  const size_t kMiB = size_t{1} << 20;
  const struct {
    size_t size;
    size_t mapped;
  } kSizes[] = {
      {1, 2 * kMiB}, {4096, 2 * kMiB}, {2 * kMiB, 2 * kMiB}, {2 * kMiB + 1, 4 * kMiB}, {6 * kMiB + 70, 8 * kMiB},
  };
  for (const auto& s : kSizes) {
    SCOPED_TRACE(s.size);
    EXPECT_EQ(s.mapped, LargeMappingSize(s.size));
    LargeMapping m;
    ASSERT_TRUE(m.Reset(s.size));
    EXPECT_EQ(s.size, m.size());
    EXPECT_TRUE(LargeAligned(m.data()));
    EXPECT_EQ(0, m.data()[0]);
    // The byte at the end of the rounded mapping, beyond the requested size, is readable and zero
    // too.
    EXPECT_EQ(0, m.data()[s.mapped - 1]);
    std::memset(m.data(), 0xA5, s.size);
    EXPECT_EQ(0xA5, m.data()[s.size - 1]);
  }
  // Rounding SIZE_MAX up would wrap, so 0 marks a size that cannot be mapped, and MapLarge(0)
  // gives null.
  EXPECT_EQ(0u, LargeMappingSize(SIZE_MAX));
  EXPECT_EQ(nullptr, MapLarge(0));
  LargeMapping tooLarge;
  // A failed Reset leaves the mapping empty with size 0.
  EXPECT_FALSE(tooLarge.Reset(SIZE_MAX - 1));
  EXPECT_TRUE(tooLarge.empty());
  EXPECT_EQ(0u, tooLarge.size());
}

// Prefault must make every page resident without changing bytes already written. An untouched byte
// in the middle stays zero.
TEST(FramepickLargeMapping, PrefaultingMakesEveryPageResidentAndKeepsTheBytes) {
  const size_t size = (size_t{6} << 20) + 70;
  LargeMapping m;
  ASSERT_TRUE(m.Reset(size));
  m.data()[0] = 1;
  m.data()[size - 1] = 2;
  m.Prefault();
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // mincore fills one byte per system page over the whole rounded mapping, and its low bit means
  // resident.
  std::vector<unsigned char> resident(LargeMappingSize(size) / page);
  ASSERT_EQ(0, mincore(m.data(), LargeMappingSize(size), resident.data()));
  EXPECT_EQ(resident.size(), static_cast<size_t>(std::count_if(resident.begin(), resident.end(),
                                                               [](unsigned char r) { return r & 1; })));
  EXPECT_EQ(1, m.data()[0]);
  EXPECT_EQ(0, m.data()[size / 2]);
  EXPECT_EQ(2, m.data()[size - 1]);
  LargeMapping none;
  // Prefault on an empty mapping does nothing.
  none.Prefault();  // nothing mapped: nothing to do
}

// A moved-from mapping is empty, and the bytes and size travel with both construction and
// assignment.
TEST(FramepickLargeMapping, MovingHandsTheMappingOver) {
  LargeMapping a;
  ASSERT_TRUE(a.Reset(100));
  a.data()[99] = 7;
  LargeMapping b(std::move(a));
  EXPECT_TRUE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(7, b.data()[99]);
  LargeMapping c;
  c = std::move(b);
  EXPECT_EQ(7, c.data()[99]);
  EXPECT_EQ(100u, c.size());
}

// The deleters pass the pointer's address because the FFmpeg free functions take a pointer to the
// pointer.
struct CodecFreer {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// The pool is installed before avcodec_open2. With a null pool, FFmpeg's default get_buffer2 stays
// in place and gives the reference layout.
CodecPtr OpenDecoder(AVCodecID id, AVPixelFormat format, FrameBufferPool* pool) {
  const AVCodec* decoder = avcodec_find_decoder(id);
  if (!decoder) return nullptr;
  CodecPtr codec(avcodec_alloc_context3(decoder));
  if (pool) pool->Install(codec.get());
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return nullptr;
  codec->pix_fmt = format;  // as the decoder sets it once it has seen the stream
  return codec;
}

// Calls the context's get_buffer2 directly, as a decoder would, asking for a buffer it may keep as
// a reference. Gives null if allocation fails.
FramePtr GetBuffer(AVCodecContext* codec, AVPixelFormat format, int width, int height) {
  FramePtr frame(av_frame_alloc());
  frame->format = format;
  frame->width = width;
  frame->height = height;
  if (codec->get_buffer2(codec, frame.get(), AV_GET_BUFFER_FLAG_REF) < 0) return nullptr;
  return frame;
}

// The cases cover a padded HD height, odd sizes, 10-bit 4:4:4, MPEG-4 and gray. Each is compared
// plane by plane with FFmpeg's own allocation.
TEST(FramepickFrameBufferPool, FramesGetFFmpegsRowsInOneLargeBufferUsedAgain) {
  const struct {
    AVCodecID codec;
    AVPixelFormat format;
    int width;
    int height;
  } kFrames[] = {
      {AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, 1920, 1088},
      {AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, 90, 50},
      {AV_CODEC_ID_H264, AV_PIX_FMT_YUV444P10LE, 33, 17},
      {AV_CODEC_ID_MPEG4, AV_PIX_FMT_YUV420P, 720, 576},
      {AV_CODEC_ID_H264, AV_PIX_FMT_GRAY8, 64, 64},
  };
  for (const auto& f : kFrames) {
    SCOPED_TRACE(std::string(av_get_pix_fmt_name(f.format)) + " " + std::to_string(f.width) + "x" +
                 std::to_string(f.height));
    // The pool is on the heap so it can be destroyed while frame b is still alive.
    auto pool = std::make_unique<FrameBufferPool>();
    CodecPtr ours = OpenDecoder(f.codec, f.format, pool.get());
    CodecPtr plain = OpenDecoder(f.codec, f.format, nullptr);
    ASSERT_TRUE(ours && plain);
    FramePtr a = GetBuffer(ours.get(), f.format, f.width, f.height);
    FramePtr expected = GetBuffer(plain.get(), f.format, f.width, f.height);
    ASSERT_TRUE(a && expected);
    ASSERT_NE(nullptr, a->buf[0]);
    // One buffer reference covers every plane.
    EXPECT_EQ(nullptr, a->buf[1]);
    EXPECT_TRUE(LargeAligned(a->buf[0]->data));
    EXPECT_EQ(a->data, a->extended_data);
    const uint8_t* end = a->buf[0]->data + a->buf[0]->size;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(expected->linesize[i], a->linesize[i]);
      EXPECT_EQ(expected->data[i] == nullptr, a->data[i] == nullptr);
      if (!a->data[i]) continue;
      // Each plane starts on a 64-byte boundary.
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a->data[i]) % 64);
      // The plane, with FFmpeg's slack after it, inside the buffer and
      // before the next plane.
      const uint8_t* planeEnd = a->data[i] + expected->buf[i]->size;
      EXPECT_LE(planeEnd, end);
      if (i + 1 < AV_NUM_DATA_POINTERS && a->data[i + 1]) {
        EXPECT_LE(planeEnd, a->data[i + 1]);
      }
    }
    // A buffer given back is handed out again, no new mapping made.
    const uint8_t* first = a->buf[0]->data;
    // Releasing the frame gives its buffer back to the pool.
    a.reset();
    FramePtr b = GetBuffer(ours.get(), f.format, f.width, f.height);
    ASSERT_TRUE(b);
    EXPECT_EQ(first, b->buf[0]->data);
    // A frame may outlive the decoder and the pool.
    ours.reset();
    pool.reset();
    // Writing through b after decoder and pool are gone must still work, so the buffer stays
    // mapped until its last frame lets go.
    b->data[0][0] = 1;
    b.reset();
  }
}

// For PAL8, data[1] holds the palette and has its own buf[1], unlike the single buffer above.
TEST(FramepickFrameBufferPool, PalettedFramesAreLeftToFFmpeg) {
  FrameBufferPool pool;
  CodecPtr codec = OpenDecoder(AV_CODEC_ID_H264, AV_PIX_FMT_PAL8, &pool);
  ASSERT_TRUE(codec);
  FramePtr frame = GetBuffer(codec.get(), AV_PIX_FMT_PAL8, 16, 16);
  ASSERT_TRUE(frame);
  EXPECT_NE(nullptr, frame->data[1]);  // the palette
  EXPECT_NE(nullptr, frame->buf[1]);
}

}  // namespace
}  // namespace framepick
