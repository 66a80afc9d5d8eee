#include "Framepick/FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <new>

#include "Framepick/BitmapFile.h"

namespace framepick {
namespace {

// Converters may write rows in blocks of pixels, past the width; none has
// blocks longer than this.
constexpr int kConverterBlock = 64;

struct ScalerFreer {
  void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct AvFreer {
  void operator()(uint8_t* p) const { av_free(p); }
};

}  // namespace

struct FrameConverter::Impl {
  std::unique_ptr<SwsContext, ScalerFreer> scaler;
  std::unique_ptr<uint8_t, AvFreer> rows;  // for widths the bitmap rows are too tight for
  size_t rowsSize = 0;
};

FrameConverter::FrameConverter() : m_impl(std::make_unique<Impl>()) {}
FrameConverter::~FrameConverter() = default;

bool FrameConverter::Convert(const AVFrame& frame, BitmapImage& image) {
  const int w = frame.width;
  const int h = frame.height;
  if (!image.Reset(w, h)) return false;
  auto& scaler = m_impl->scaler;
  scaler.reset(sws_getCachedContext(scaler.release(), w, h, static_cast<AVPixelFormat>(frame.format), w, h,
                                    AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) return false;
  int* invTable;
  int* table;
  int srcRange, dstRange, brightness, contrast, saturation;
  if (sws_getColorspaceDetails(scaler.get(), &invTable, &srcRange, &table, &dstRange, &brightness, &contrast,
                               &saturation) >= 0) {
    if (frame.color_range == AVCOL_RANGE_JPEG) srcRange = 1;
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(frame.colorspace), srcRange, table, dstRange,
                             brightness, contrast, saturation);
  }
  // Straight into the bitmap's rows (bottom up, so the stride is negative)
  // when they have room for whole blocks, as at the common widths; else
  // through rows that have.
  const size_t blockRow = static_cast<size_t>((w + kConverterBlock - 1) / kConverterBlock * kConverterBlock) * 3;
  if (blockRow <= image.stride()) {
    uint8_t* dst[4] = {image.Row(0), nullptr, nullptr, nullptr};
    int dstStride[4] = {-static_cast<int>(image.stride()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, h, dst, dstStride) != h) return false;
  } else {
    const size_t stride = (blockRow + 63) & ~size_t{63};
    const size_t size = stride * static_cast<size_t>(h);
    if (size != m_impl->rowsSize) {
      m_impl->rows.reset(static_cast<uint8_t*>(av_malloc(size)));
      m_impl->rowsSize = m_impl->rows ? size : 0;
      if (!m_impl->rows) throw std::bad_alloc();
    }
    uint8_t* rows = m_impl->rows.get();
    uint8_t* dst[4] = {rows, nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, h, dst, dstStride) != h) return false;
    for (int y = 0; y < h; ++y) std::memcpy(image.Row(y), rows + y * stride, static_cast<size_t>(w) * 3);
  }
  image.ClearPadding();
  return true;
}

}  // namespace framepick
