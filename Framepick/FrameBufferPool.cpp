#include "Framepick/FrameBufferPool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <cstdint>

#include "Framepick/LargeMapping.h"

namespace framepick {
namespace {

// Planes start on this boundary, more than any CPU's vectors need, and
// each is followed by this many bytes that vector code may read past its
// end.
constexpr size_t kPlaneAlign = 256;
constexpr size_t kPlaneSlack = 256;

void Unmap(void* opaque, uint8_t* data) { UnmapLarge(data, reinterpret_cast<size_t>(opaque)); }

AVBufferRef* NewBuffer(void*, size_t size) {
  uint8_t* data = MapLarge(size);
  if (!data) return nullptr;
  AVBufferRef* buffer = av_buffer_create(data, size, &Unmap, reinterpret_cast<void*>(size), 0);
  if (!buffer) UnmapLarge(data, size);
  return buffer;
}

}  // namespace

FrameBufferPool::~FrameBufferPool() {
  // Buffers still out in frames keep the pool until they come back.
  av_buffer_pool_uninit(&m_pool);
}

void FrameBufferPool::Install(AVCodecContext* codec) {
  codec->opaque = this;
  codec->get_buffer2 = &FrameBufferPool::GetBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
  // Else frame threads hand every request to the thread that sends the
  // packets and wait for it; later versions always call from any thread.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  codec->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

int FrameBufferPool::GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
  // Frame threads' contexts carry the opaque pointer of the one installed.
  auto* self = static_cast<FrameBufferPool*>(codec->opaque);
  if (!self || codec->codec_type != AVMEDIA_TYPE_VIDEO || !(codec->codec->capabilities & AV_CODEC_CAP_DR1) ||
      codec->hw_frames_ctx)
    return avcodec_default_get_buffer2(codec, frame, flags);
  return self->Fill(codec, frame, flags);
}

bool FrameBufferPool::LayOut(AVCodecContext* codec, const AVFrame& frame, Layout& layout) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
      frame.width <= 0 || frame.height <= 0)
    return false;
  int w = frame.width;
  int h = frame.height;
  int align[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(codec, &w, &h, align);
  // As FFmpeg's default does: widen until every plane's rows are aligned,
  // rather than padding each plane's rows apart.
  int linesize[4] = {};
  for (bool aligned = false; !aligned;) {
    if (av_image_fill_linesizes(linesize, format, w) < 0) return false;
    w += w & ~(w - 1);
    aligned = true;
    for (int i = 0; i < 4; ++i)
      if (align[i] > 0 && linesize[i] % align[i] != 0) aligned = false;
  }
  ptrdiff_t strides[4];
  for (int i = 0; i < 4; ++i) strides[i] = linesize[i];
  size_t sizes[4] = {};
  if (av_image_fill_plane_sizes(sizes, format, h, strides) < 0) return false;
  layout = Layout{};
  layout.format = frame.format;
  layout.width = frame.width;
  layout.height = frame.height;
  for (int i = 0; i < 4 && sizes[i] > 0; ++i) {
    if (sizes[i] > SIZE_MAX / 2) return false;
    layout.linesize[i] = linesize[i];
    layout.offset[i] = layout.size;
    layout.size += (sizes[i] + kPlaneSlack + kPlaneAlign - 1) & ~(kPlaneAlign - 1);
  }
  return layout.size > 0;
}

int FrameBufferPool::Fill(AVCodecContext* codec, AVFrame* frame, int flags) {
  std::lock_guard lock(m_mutex);
  if (!m_pool || frame->format != m_layout.format || frame->width != m_layout.width ||
      frame->height != m_layout.height) {
    Layout layout;
    if (!LayOut(codec, *frame, layout)) return avcodec_default_get_buffer2(codec, frame, flags);
    av_buffer_pool_uninit(&m_pool);
    m_layout = layout;
    m_pool = av_buffer_pool_init2(layout.size, nullptr, &NewBuffer, nullptr);
    if (!m_pool) {
      m_layout = Layout{};
      return AVERROR(ENOMEM);
    }
  }
  AVBufferRef* buffer = av_buffer_pool_get(m_pool);
  if (!buffer) return AVERROR(ENOMEM);
  frame->buf[0] = buffer;
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
    const bool used = i < 4 && m_layout.linesize[i] != 0;
    frame->data[i] = used ? buffer->data + m_layout.offset[i] : nullptr;
    frame->linesize[i] = used ? m_layout.linesize[i] : 0;
  }
  frame->extended_data = frame->data;
  return 0;
}

}  // namespace framepick
