// Buffers for a video decoder's frames, taken from large mappings (see
// LargeMapping.h) and used again once the decoder and every frame are done
// with them. FFmpeg's own pool zeroes each new buffer as it comes, paying a
// page fault for every 4 KiB of every frame a decoder holds.
#pragma once

#include <cstddef>
#include <mutex>

struct AVBufferPool;
struct AVCodecContext;
struct AVFrame;

namespace framepick {

class FrameBufferPool {
 public:
  FrameBufferPool() = default;
  ~FrameBufferPool();
  FrameBufferPool(const FrameBufferPool&) = delete;
  FrameBufferPool& operator=(const FrameBufferPool&) = delete;

  // Makes `codec`, not opened yet, take its frames from this pool. The pool
  // must outlive the codec context; the frames may outlive both.
  void Install(AVCodecContext* codec);

 private:
  struct Layout {
    int format = -1;
    int width = 0;
    int height = 0;
    int linesize[4] = {};
    size_t offset[4] = {};
    size_t size = 0;  // of the whole frame, all planes in one buffer
  };

  static int GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags);
  // The layout FFmpeg's default allocation would give `frame`; false for
  // what it is not made for (hardware frames, palettes, bitstreams).
  static bool LayOut(AVCodecContext* codec, const AVFrame& frame, Layout& layout);
  int Fill(AVCodecContext* codec, AVFrame* frame, int flags);

  std::mutex m_mutex;  // frame threads may ask from threads of their own
  Layout m_layout;
  AVBufferPool* m_pool = nullptr;
};

}  // namespace framepick
