// Turns decoded frames into bitmap images: 24-bit rows at the frame's own
// size, with the colour range and matrix the frame says it uses. For one
// thread at a time; what it keeps between calls is reused by the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVFrame;

namespace framepick {

class BitmapImage;

class FrameConverter {
 public:
  FrameConverter();
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // False when the frame's size or pixel format cannot become a bitmap.
  // Throws std::bad_alloc when memory runs out.
  bool Convert(const AVFrame& frame, BitmapImage& image);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace framepick
