// Whatever the grabbing leaves out to be quick (several readers each from
// its own key frame, decoder threads, frames nothing refers to), every
// bitmap must hold exactly the picture that decoding the whole video in
// order shows at its position.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Framepick/BitmapFile.h"
#include "Framepick/FrameConverter.h"
#include "Framepick/FrameGrabber.h"
#include "Framepick/FramepickLog.h"
#include "VideoFixture.h"
#include "support/temp_dir.h"

namespace framepick {
namespace {

struct ShownFrame {
  int64_t time;       // from the stream's start, in the stream's time base
  std::string bytes;  // the bitmap file it makes
};

struct PlainDecode {
  AVRational timeBase{0, 1};
  std::vector<ShownFrame> frames;  // in the order shown
  std::string error;
};

// Every frame of the video stream, one thread, nothing skipped.
PlainDecode DecodeInOrder(const std::string& path) {
  PlainDecode out;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    out.error = "open";
    return out;
  }
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  FrameConverter converter;
  BitmapImage image;
  const int index = avformat_find_stream_info(format, nullptr) < 0
                        ? -1
                        : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    out.error = "no video stream";
  } else {
    const AVStream* stream = format->streams[index];
    out.timeBase = stream->time_base;
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = 1;
    if (avcodec_open2(codec, decoder, nullptr) < 0) out.error = "decoder";
    bool ended = false;
    while (out.error.empty()) {
      int err = avcodec_receive_frame(codec, frame);
      if (err == 0) {
        if (!converter.Convert(*frame, image)) out.error = "convert";
        out.frames.push_back({frame->best_effort_timestamp - start,
                              std::string(reinterpret_cast<const char*>(image.data()), image.size())});
        av_frame_unref(frame);
        continue;
      }
      if (err == AVERROR_EOF) break;
      if (ended) {
        out.error = "drain";
        break;
      }
      if (av_read_frame(format, packet) < 0) {
        ended = true;
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (packet->stream_index == index) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return out;
}

// The picture on screen at `seconds`: the first frame at or after it, or
// the last one when none comes.
const ShownFrame& FrameAt(const PlainDecode& d, int seconds) {
  for (const ShownFrame& f : d.frames)
    if (av_compare_ts(f.time, d.timeBase, seconds, AVRational{1, 1}) >= 0) return f;
  return d.frames.back();
}

struct ExactCase {
  const char* name;
  const char* codec;
  const char* container;
  int bFrames;
  int frames;
  int audioSeconds;  // 0: no sound
  int positions;     // at 1, 2, ... seconds
  int width = 96;
  int height = 64;
};

TEST(FramepickExact, FramesMatchAPlainDecodeInOrder) {
  hdxtest::TempDir dir;
  // 7.5 frames a second, so whole seconds fall on frames and between them
  // in turn; a key frame every 12 frames at most.
  const ExactCase kCases[] = {
      // Its middle B-frames are references for the others.
      {"H.264 with a pyramid of B-frames in MP4", "libx264", "mp4", 3, 90, 0, 11},
      {"H.264 in MPEG-TS", "libx264", "mpegts", 3, 90, 0, 11},
      // Frames held back long before they are shown.
      {"H.264 with runs of 8 B-frames in MP4", "libx264", "mp4", 8, 90, 0, 11},
      {"MPEG-4 part 2 with B-frames in Matroska", "mpeg4", "matroska", 2, 90, 0, 11},
      // The sound goes on for 6 s after the last picture, which stays on
      // screen there.
      {"H.264 with sound beyond its last frame in Matroska", "libx264", "matroska", 3, 30, 10, 9},
      // Rows and planes laid out for a size the decoder rounds up.
      {"H.264 of a size no multiple of 16 in MP4", "libx264", "mp4", 3, 60, 0, 7, 90, 50},
  };
  for (const ExactCase& c : kCases) {
    SCOPED_TRACE(c.name);
    fptest::VideoSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.fpsNum = 15;
    spec.fpsDen = 2;
    spec.frames = c.frames;
    spec.gop = 12;
    spec.bFrames = c.bFrames;
    spec.moving = true;
    spec.withAudio = c.audioSeconds > 0;
    spec.audioSeconds = c.audioSeconds;
    spec.codec = c.codec;
    spec.container = c.container;
    const std::string video = dir.File(std::string("in.") + c.container);
    const std::string made = fptest::WriteColourVideo(video, spec);
    if (made == std::string("no encoder ") + c.codec) {
      ADD_FAILURE() << made;  // the encoder is part of the build's packages
      continue;
    }
    ASSERT_EQ("", made);
    const PlainDecode plain = DecodeInOrder(video);
    ASSERT_EQ("", plain.error);
    ASSERT_EQ(static_cast<size_t>(c.frames), plain.frames.size());

    // 16: few workers, each with decoder threads.
    for (int cores : {1, 6, 16}) {
      SCOPED_TRACE("cores " + std::to_string(cores));
      FramepickLog log(dir.File("unused.log"));
      FramepickSettings settings;
      settings.inputPath = video;
      settings.outputFolder = dir.path() + "/";
      settings.frameCount = c.positions;
      settings.intervalSeconds = 1;
      GrabHooks hooks;
      hooks.freeCores = cores;
      ASSERT_EQ(0, GrabFrames(settings, log, &hooks));
      for (int i = 0; i < c.positions; ++i) {
        const std::string snap = dir.File("snap" + std::to_string(i) + ".bmp");
        const std::string bytes = hdxtest::ReadAll(snap);
        const ShownFrame& expected = FrameAt(plain, i + 1);
        EXPECT_TRUE(bytes == expected.bytes)
            << "at " << i + 1 << " s, expected the frame at " << av_q2d(plain.timeBase) * double(expected.time) << " s";
        unlink(snap.c_str());
      }
    }
  }
}

}  // namespace
}  // namespace framepick
