#include "Framepick/FrameGrabber.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <time.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "Framepick/BitmapFile.h"
#include "Framepick/ExitCodes.h"
#include "Framepick/FramePositions.h"
#include "Framepick/FramepickLog.h"

namespace framepick {
namespace {

constexpr AVRational kTickBase{1, static_cast<int>(kTicksPerSecond)};
constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

std::string ErrorText(int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return text;
}

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

struct FormatCloser {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecFreer {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct AvFreer {
  void operator()(uint8_t* p) const { av_free(p); }
};

enum class Outcome { kWritten, kNotWritten, kRetry, kTimeout, kNoMemory };

class Grabber {
 public:
  Grabber(const FramepickSettings& settings, FramepickLog& log, const GrabHooks* hooks)
      : m_settings(settings), m_log(log), m_hooks(hooks) {}

  int Run();

 private:
  bool Fails(GrabAllocation what) const {
    return m_hooks && m_hooks->failAllocation && m_hooks->failAllocation(what);
  }
  bool Expired() const { return m_deadline != kNoDeadline && NowMs() >= m_deadline; }
  static int Interrupt(void* self) { return static_cast<Grabber*>(self)->Expired() ? 1 : 0; }

  // The input path, then what went wrong.
  void LogError(const std::string& text) {
    m_log.Line(m_settings.inputPath);
    m_log.Line(text);
  }
  int Unrenderable(int err) {
    m_log.Line("Could not render grabber output pin");
    LogError(ErrorText(err));
    return ToInt(ExitCode::kCannotRenderOutput);
  }
  int BadAlloc() {
    m_log.Line("Error: Bad alloc");
    return ToInt(ExitCode::ERROR_BAD_ALLOC);
  }

  int Open();
  int OpenDecoder();
  Outcome TakeFrame(int64_t target, int index);
  Outcome WriteFrame(int index);
  bool Convert();

  const FramepickSettings& m_settings;
  FramepickLog& m_log;
  const GrabHooks* m_hooks;
  int64_t m_deadline = kNoDeadline;  // CLOCK_MONOTONIC ms; reads stop past it

  std::unique_ptr<AVFormatContext, FormatCloser> m_format;
  std::unique_ptr<AVCodecContext, CodecFreer> m_codec;
  std::unique_ptr<AVFrame, FrameFreer> m_frame;
  std::unique_ptr<AVPacket, PacketFreer> m_packet;
  std::unique_ptr<SwsContext, ScalerFreer> m_scaler;
  std::unique_ptr<uint8_t, AvFreer> m_rgb;  // top-down rows of the converted frame
  size_t m_rgbSize = 0;
  BitmapImage m_image;
  AVStream* m_stream = nullptr;
  int64_t m_start = 0;     // the stream's first time stamp, in its time base
  int64_t m_duration = 0;  // ticks; 0 when unknown
};

int Grabber::Open() {
  AVFormatContext* format = Fails(GrabAllocation::kDemuxer) ? nullptr : avformat_alloc_context();
  if (!format) {
    LogError(ErrorText(AVERROR(ENOMEM)));
    return ToInt(ExitCode::ERROR_CREATE_FILTER_GRAPH);
  }
  format->interrupt_callback.callback = &Grabber::Interrupt;
  format->interrupt_callback.opaque = this;
  int err = avformat_open_input(&format, m_settings.inputPath.c_str(), nullptr, nullptr);
  if (err < 0) return Unrenderable(err);  // the context is freed already
  m_format.reset(format);
  err = avformat_find_stream_info(format, nullptr);
  if (err < 0) return Unrenderable(err);

  bool hasAudio = false;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* st = format->streams[i];
    st->discard = AVDISCARD_ALL;
    const AVMediaType type = st->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO) hasAudio = true;
    // Cover art is a picture, not a video.
    if (type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
    if (!m_stream || ((st->disposition & AV_DISPOSITION_DEFAULT) &&
                      !(m_stream->disposition & AV_DISPOSITION_DEFAULT)))
      m_stream = st;
  }
  if (!m_stream || m_stream->codecpar->width <= 0 || m_stream->codecpar->height <= 0) {
    m_log.Line(!m_stream && hasAudio ? "FORMAT_WaveFormatEx" : "FORMAT_None");
    return ToInt(ExitCode::kNoVideoFormat);
  }
  m_stream->discard = AVDISCARD_DEFAULT;
  m_log.Line("FORMAT_VideoInfo");

  if (const int code = OpenDecoder()) return code;

  if (format->pb && !(format->pb->seekable & AVIO_SEEKABLE_NORMAL)) {
    m_log.Line("Error: media seek.");
    return ToInt(ExitCode::ERROR_MEDIA_SEEK);
  }
  if (m_stream->start_time != AV_NOPTS_VALUE) m_start = m_stream->start_time;
  if (m_stream->duration != AV_NOPTS_VALUE && m_stream->duration > 0)
    m_duration = av_rescale_q(m_stream->duration, m_stream->time_base, kTickBase);
  else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
    m_duration = av_rescale_q(format->duration, AV_TIME_BASE_Q, kTickBase);
  return 0;
}

int Grabber::OpenDecoder() {
  const AVCodecParameters* par = m_stream->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
  if (!decoder) return Unrenderable(AVERROR_DECODER_NOT_FOUND);
  m_codec.reset(Fails(GrabAllocation::kDecoder) ? nullptr : avcodec_alloc_context3(decoder));
  if (!m_codec) {
    LogError(ErrorText(AVERROR(ENOMEM)));
    return ToInt(ExitCode::ERROR_CREATE_BASE_FILTER);
  }
  int err = avcodec_parameters_to_context(m_codec.get(), par);
  if (err < 0) return Unrenderable(err);
  m_codec->pkt_timebase = m_stream->time_base;
  m_codec->thread_count = 0;  // one per core
  m_codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  err = avcodec_open2(m_codec.get(), decoder, nullptr);
  if (err < 0) return Unrenderable(err);

  if (Fails(GrabAllocation::kFrameBuffers)) return BadAlloc();
  m_frame.reset(av_frame_alloc());
  m_packet.reset(av_packet_alloc());
  if (!m_frame || !m_packet) return BadAlloc();
  try {
    m_image.Reset(par->width, par->height);
  } catch (const std::bad_alloc&) {
    return BadAlloc();
  }
  return 0;
}

int Grabber::Run() {
  if (const int code = Open()) return code;

  int written = 0;
  int result = 0;
  for (int i = 0; i < m_settings.frameCount; ++i) {
    const std::optional<int64_t> position =
        FramePosition(i, m_settings.frameCount, m_settings.intervalSeconds, m_duration);
    if (!position) break;
    // Rounded up: the frame taken is never before the position.
    const int64_t target =
        m_start + av_rescale_q_rnd(*position, kTickBase, m_stream->time_base, AV_ROUND_UP);
    m_deadline = m_settings.timeoutMs < 0 ? kNoDeadline : NowMs() + m_settings.timeoutMs;
    Outcome outcome = Outcome::kRetry;
    for (int attempt = 0; attempt < kMaxFrameAttempts && outcome == Outcome::kRetry; ++attempt)
      outcome = TakeFrame(target, i);
    m_deadline = kNoDeadline;
    if (outcome == Outcome::kWritten) {
      ++written;
    } else if (outcome == Outcome::kTimeout) {
      m_log.Line("Timeout");
      break;
    } else if (outcome == Outcome::kNoMemory) {
      result = BadAlloc();
      break;
    } else if (outcome == Outcome::kRetry) {
      break;  // every attempt failed and was logged; later positions would fare no better
    }
  }
  m_log.Line("cleanup");
  if (result != 0) return result;
  if (m_settings.frameCount > 0 && written == 0) return ToInt(ExitCode::ERROR_RENDER_FILE);
  return 0;
}

Outcome Grabber::TakeFrame(int64_t target, int index) {
  AVFormatContext* format = m_format.get();
  AVCodecContext* codec = m_codec.get();
  const int streamIndex = m_stream->index;
  int err = av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD);
  if (err < 0) {
    if (Expired()) return Outcome::kTimeout;
    LogError(ErrorText(err));
    return Outcome::kRetry;
  }
  avcodec_flush_buffers(codec);
  bool draining = false;
  for (;;) {
    for (;;) {
      if (Expired()) return Outcome::kTimeout;
      err = avcodec_receive_frame(codec, m_frame.get());
      if (err == AVERROR(EAGAIN)) break;
      // The stream ended before the position: the frame never comes.
      if (err == AVERROR_EOF) return Outcome::kTimeout;
      if (err < 0) continue;  // a broken frame; the next may do
      const int64_t ts = m_frame->best_effort_timestamp;
      if (ts == AV_NOPTS_VALUE || ts >= target) {
        const Outcome outcome = WriteFrame(index);
        av_frame_unref(m_frame.get());
        return outcome;
      }
      av_frame_unref(m_frame.get());
    }
    if (draining) return Outcome::kTimeout;

    AVPacket* packet = m_packet.get();
    err = av_read_frame(format, packet);
    if (err < 0) {
      if (Expired()) return Outcome::kTimeout;
      if (err == AVERROR_EOF || (format->pb && avio_feof(format->pb))) {
        avcodec_send_packet(codec, nullptr);
        draining = true;
        continue;
      }
      LogError(ErrorText(err));
      return Outcome::kRetry;
    }
    if (packet->stream_index != streamIndex) {
      av_packet_unref(packet);
      continue;
    }
    // Frames before the position that nothing refers to need no decoding.
    codec->skip_frame = packet->pts != AV_NOPTS_VALUE && packet->pts < target ? AVDISCARD_NONREF
                                                                               : AVDISCARD_DEFAULT;
    avcodec_send_packet(codec, packet);  // a broken packet is passed over
    av_packet_unref(packet);
  }
}

bool Grabber::Convert() {
  const AVFrame* f = m_frame.get();
  const int w = f->width;
  const int h = f->height;
  m_scaler.reset(sws_getCachedContext(m_scaler.release(), w, h, static_cast<AVPixelFormat>(f->format), w,
                                      h, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!m_scaler) return false;
  int* invTable;
  int* table;
  int srcRange, dstRange, brightness, contrast, saturation;
  if (sws_getColorspaceDetails(m_scaler.get(), &invTable, &srcRange, &table, &dstRange, &brightness,
                               &contrast, &saturation) >= 0) {
    if (f->color_range == AVCOL_RANGE_JPEG) srcRange = 1;
    sws_setColorspaceDetails(m_scaler.get(), sws_getCoefficients(f->colorspace), srcRange, table, dstRange,
                             brightness, contrast, saturation);
  }
  const size_t stride = (static_cast<size_t>(w) * 3 + 63) & ~size_t{63};
  const size_t size = stride * static_cast<size_t>(h);
  if (size != m_rgbSize) {
    m_rgb.reset(static_cast<uint8_t*>(av_malloc(size)));
    m_rgbSize = m_rgb ? size : 0;
    if (!m_rgb) throw std::bad_alloc();
  }
  uint8_t* dst[4] = {m_rgb.get(), nullptr, nullptr, nullptr};
  int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
  if (sws_scale(m_scaler.get(), f->data, f->linesize, 0, h, dst, dstStride) != h) return false;
  for (int y = 0; y < h; ++y) std::memcpy(m_image.Row(y), m_rgb.get() + y * stride, static_cast<size_t>(w) * 3);
  return true;
}

Outcome Grabber::WriteFrame(int index) {
  const std::string path = m_settings.outputFolder + "snap" + std::to_string(index) + ".bmp";
  try {
    if (!m_image.Reset(m_frame->width, m_frame->height) || !Convert()) {
      m_log.Line(path);
      m_log.Line(ErrorText(AVERROR(EINVAL)));
      return Outcome::kNotWritten;
    }
  } catch (const std::bad_alloc&) {
    return Outcome::kNoMemory;
  }
  if (const int err = WriteBitmapFile(path, m_image)) {
    m_log.Line(path);
    m_log.Line(std::strerror(err));
    return Outcome::kNotWritten;
  }
  return Outcome::kWritten;
}

}  // namespace

int GrabFrames(const FramepickSettings& settings, FramepickLog& log, const GrabHooks* hooks) {
  av_log_set_level(AV_LOG_QUIET);  // nothing goes to the console
  Grabber grabber(settings, log, hooks);
  return grabber.Run();
}

}  // namespace framepick
