/*
 * Makes the test videos. WriteColourVideo gives each frame one solid colour that encodes its
 * index, with a white marker block at the top left, optional drifting stripes and an optional tone
 * track, and FrameOfColour turns a decoded colour back into the index. Muxer wraps libavformat and
 * libavcodec: tracks are added first, then Begin opens the file and writes the header, Encode
 * sends frames and writes every packet returned, and Finish drains each encoder and writes the
 * trailer. The first error sticks in one string; after it, later steps do nothing and Finish
 * returns it.
 */
#include "VideoFixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace fptest {
namespace {

std::string ErrorText(const char* what, int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return std::string(what) + ": " + text;
}

// Levels are 16 wide and centred on 8 + 16n, so 100 gives 6, whose centre is 104. The clamp keeps
// any input within levels 0 to 15.
int Level(int channel) { return std::clamp(channel / 16, 0, 15); }  // the nearest level

// One output file with its encoders; streams are added, then Begin(), then
// frames, then Finish(). Errors are kept in `error`.
class Muxer {
 public:
  struct Track {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
  };

  // On failure m_format stays null and the error is kept, so every later step returns early.
  Muxer(const std::string& path, const char* container) : m_path(path) {
    const int err = avformat_alloc_output_context2(&m_format, nullptr, container, path.c_str());
    if (err < 0) m_error = ErrorText("output", err);
  }
  // Frees whatever was made, even after a failure partway through; avio_closep runs only once
  // Begin has opened the file.
  ~Muxer() {
    for (Track& t : m_tracks) avcodec_free_context(&t.codec);
    if (m_format) {
      if (m_format->pb) avio_closep(&m_format->pb);
      avformat_free_context(m_format);
    }
    av_packet_free(&m_packet);
  }
  Muxer(const Muxer&) = delete;
  Muxer& operator=(const Muxer&) = delete;

  // `setup` fills the encoder's fields before it is opened. Returns the
  // track index or -1.
  template <typename Setup>
  int AddTrack(const char* encoderName, Setup setup) {
    if (!m_error.empty()) return -1;
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (!encoder) {
      m_error = std::string("no encoder ") + encoderName;
      return -1;
    }
    Track t;
    t.codec = avcodec_alloc_context3(encoder);
    // If opening the encoder fails, the stream stays in m_format, and only the codec context is
    // freed.
    t.stream = avformat_new_stream(m_format, nullptr);
    setup(t.codec);
    // Containers with this flag carry codec setup in the header, so the encoder must put it in
    // extradata.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER) t.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int err = avcodec_open2(t.codec, encoder, nullptr);
    if (err >= 0) err = avcodec_parameters_from_context(t.stream->codecpar, t.codec);
    if (err < 0) {
      m_error = ErrorText("encoder", err);
      avcodec_free_context(&t.codec);
      return -1;
    }
    // Encode rescales packets from the codec base to this one, since avformat_write_header may
    // change the stream's base.
    t.stream->time_base = t.codec->time_base;
    m_tracks.push_back(t);
    return static_cast<int>(m_tracks.size()) - 1;
  }

  bool Begin() {
    if (!m_error.empty()) return false;
    // Encode writes through this packet, so it may only be called after Begin succeeds.
    m_packet = av_packet_alloc();
    int err = avio_open(&m_format->pb, m_path.c_str(), AVIO_FLAG_WRITE);
    if (err >= 0) err = avformat_write_header(m_format, nullptr);
    if (err < 0) m_error = ErrorText("header", err);
    return m_error.empty();
  }

  AVCodecContext* codec(int track) { return m_tracks[track].codec; }

  // A null frame drains the encoder.
  bool Encode(int track, AVFrame* frame) {
    if (!m_error.empty()) return false;
    Track& t = m_tracks[track];
    int err = avcodec_send_frame(t.codec, frame);
    while (err >= 0) {
      err = avcodec_receive_packet(t.codec, m_packet);
      // EAGAIN means the encoder wants more input, and EOF means a drain has finished; either ends
      // the call successfully.
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
      if (err < 0) break;
      // One frame long, so the container's duration counts the last frame.
      if (t.codec->codec_type == AVMEDIA_TYPE_VIDEO && m_packet->duration == 0) m_packet->duration = 1;
      av_packet_rescale_ts(m_packet, t.codec->time_base, t.stream->time_base);
      m_packet->stream_index = t.stream->index;
      err = av_interleaved_write_frame(m_format, m_packet);
    }
    // Reached when a send, receive or write fails; the error is kept, and every later Encode
    // returns false.
    m_error = ErrorText("encode", err);
    return false;
  }

  std::string Finish() {
    // A null frame flushes each encoder's delayed packets, such as those held back for B-frames. A
    // failure here skips the trailer.
    for (size_t i = 0; i < m_tracks.size(); ++i) Encode(static_cast<int>(i), nullptr);
    if (m_error.empty()) {
      const int err = av_write_trailer(m_format);
      if (err < 0) m_error = ErrorText("trailer", err);
    }
    return m_error;
  }

  const std::string& error() const { return m_error; }

 private:
  std::string m_path;
  AVFormatContext* m_format = nullptr;
  AVPacket* m_packet = nullptr;
  std::vector<Track> m_tracks;
  std::string m_error;
};

constexpr int kSampleRate = 8000;

int AddAudioTrack(Muxer& muxer) {
  return muxer.AddTrack("pcm_s16le", [](AVCodecContext* c) {
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = kSampleRate;
    c->time_base = {1, kSampleRate};
    av_channel_layout_default(&c->ch_layout, 1);
  });
}

// A tone of `samples` samples starting at sample `first`.
bool EncodeAudio(Muxer& muxer, int track, int64_t first, int samples) {
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_SAMPLE_FMT_S16;
  frame->sample_rate = kSampleRate;
  frame->nb_samples = samples;
  av_channel_layout_default(&frame->ch_layout, 1);
  bool ok = av_frame_get_buffer(frame, 0) >= 0;
  if (ok) {
    auto* pcm = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < samples; ++i)
      pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * double(first + i) / kSampleRate));
    frame->pts = first;
    ok = muxer.Encode(track, frame);
  }
  av_frame_free(&frame);
  return ok;
}

// BT.601 studio range, as the decoder's conversion back expects.
void FillYuv(AVFrame* f, int x0, int y0, int x1, int y1, Rgb c) {
  const double y = 16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255;
  const double u = 128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255;
  const double v = 128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255;
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) f->data[0][row * f->linesize[0] + col] = static_cast<uint8_t>(std::lround(y));
  // Chroma in 4:2:0 has half resolution, and the ends round up, so an odd width of 63 still covers
  // chroma column 31.
  for (int row = y0 / 2; row < (y1 + 1) / 2; ++row)
    for (int col = x0 / 2; col < (x1 + 1) / 2; ++col) {
      f->data[1][row * f->linesize[1] + col] = static_cast<uint8_t>(std::lround(u));
      f->data[2][row * f->linesize[2] + col] = static_cast<uint8_t>(std::lround(v));
    }
}

// Stripes of brightness that drift right and down by a few pixels a frame.
void DrawMovingPattern(AVFrame* f, int k) {
  for (int row = 0; row < f->height; ++row) {
    uint8_t* y = f->data[0] + row * f->linesize[0];
    for (int col = 0; col < f->width; ++col) {
      // wave runs from 0 to 7, even for negative quotients because of the & 7, and shifts luma by
      // -21 to +21. Its mean is 0, so the average stays near the frame colour apart from clamping.
      const int wave = ((col - 3 * k) / 4 + (row - 2 * k) / 6) & 7;
      y[col] = static_cast<uint8_t>(std::clamp(y[col] + 6 * wave - 21, 16, 235));
    }
  }
}

}  // namespace

Rgb FrameColour(int index) {
  // Each channel takes four bits of the index, with the low bits in red. Index 20 gives r = 8 +
  // 16*4 = 72, g = 24 and b = 8. Levels sit mid-bucket, so up to 7 of coding error still decodes.
  return {8 + 16 * (index & 15), 8 + 16 * ((index >> 4) & 15), 8 + 16 * ((index >> 8) & 15)};
}

int FrameOfColour(Rgb c) {
  const Rgb levels{Level(c.r), Level(c.g), Level(c.b)};
  const int index = levels.r + 16 * levels.g + 256 * levels.b;
  const Rgb expected = FrameColour(index);
  // Being more than 7 off on any channel gives -1. r 100 maps to 104 and passes, while r 112 maps
  // to level 7 at 120, is 8 off and fails.
  if (std::abs(expected.r - c.r) > 7 || std::abs(expected.g - c.g) > 7 || std::abs(expected.b - c.b) > 7) return -1;
  return index;
}

std::string WriteColourVideo(const std::string& path, const VideoSpec& spec) {
  Muxer muxer(path, spec.container);
  const int video = muxer.AddTrack(spec.codec, [&](AVCodecContext* c) {
    c->width = spec.width;
    c->height = spec.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick equals one frame: fpsNum 1 with fpsDen 5 gives a 5 s tick, so pts k puts frame k at
    // k*5 s.
    c->time_base = {spec.fpsDen, spec.fpsNum};
    c->framerate = {spec.fpsNum, spec.fpsDen};
    c->gop_size = spec.gop;
    c->max_b_frames = spec.bFrames;
    c->flags |= AV_CODEC_FLAG_QSCALE;  // fine quantiser: colours survive
    // A fixed quantiser scale of 2.
    c->global_quality = FF_QP2LAMBDA * 2;
  });
  const int audio = spec.withAudio ? AddAudioTrack(muxer) : -1;
  if (!muxer.Begin()) return muxer.error();

  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = spec.width;
  frame->height = spec.height;
  if (av_frame_get_buffer(frame, 0) < 0) {
    av_frame_free(&frame);
    return "frame buffer";
  }
  // At 4 fps this is 8000/4 = 2000 samples, and at 0.2 fps it is 40000. Integer division drops any
  // remainder.
  const int64_t samplesPerFrame = int64_t{kSampleRate} * spec.fpsDen / spec.fpsNum;
  for (int k = 0; k < spec.frames && muxer.error().empty(); ++k) {
    // The encoder may still hold the previous buffer, so a writable one is taken before drawing.
    av_frame_make_writable(frame);
    FillYuv(frame, 0, 0, spec.width, spec.height, FrameColour(k));
    if (spec.moving) DrawMovingPattern(frame, k);
    // The marker goes on last so the stripes never cover it.
    FillYuv(frame, 0, 0, kMarkerSize, kMarkerSize, Rgb{255, 255, 255});
    frame->pts = k;
    // The result is not needed here, since the loop condition stops on a kept error.
    muxer.Encode(video, frame);
    if (audio >= 0) EncodeAudio(muxer, audio, k * samplesPerFrame, static_cast<int>(samplesPerFrame));
  }
  // The sound goes on after the last picture.
  const int64_t audioEnd = int64_t{spec.audioSeconds} * kSampleRate;
  // Adds one-second chunks after the last picture up to audioSeconds, and nothing when the video
  // already reaches it. One frame at 1 fps ends at 8000 samples, so audioSeconds 10 adds 9 chunks.
  for (int64_t at = spec.frames * samplesPerFrame; audio >= 0 && at < audioEnd && muxer.error().empty();
       at += kSampleRate)
    EncodeAudio(muxer, audio, at, static_cast<int>(std::min<int64_t>(kSampleRate, audioEnd - at)));
  av_frame_free(&frame);
  return muxer.Finish();
}

std::string WriteAudioOnly(const std::string& path, int seconds) {
  Muxer muxer(path, "wav");
  const int audio = AddAudioTrack(muxer);
  if (!muxer.Begin()) return muxer.error();
  // One frame of 8000 samples for each second.
  for (int s = 0; s < seconds; ++s) EncodeAudio(muxer, audio, int64_t{s} * kSampleRate, kSampleRate);
  return muxer.Finish();
}

}  // namespace fptest
