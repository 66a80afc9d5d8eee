// Framepick taking three frames of a 1080p video against ffmpegthumbnailer
// making one thumbnail of the same file, in the same run.
//
//   framepick [--seconds N] [--gop N] [--runs N] [--dir FOLDER] [--video FILE]
//
// --gop sets the key frame distance in frames; --video measures an existing
// file instead of making one.
// The video is made here with libavcodec: N seconds (default 60) of 1920x1080
// at 25 frames per second, H.264 when an H.264 encoder is there (preset
// "veryfast"), else MPEG-4 part 2, in MP4, with a key frame every 250 frames
// (the H.264 encoder's default) unless --gop says otherwise. Every frame is
// taken exactly, so each costs the decoding from the key frame before it. Prints
// `figure framepick-three-frames-s <s> s` and, when ffmpegthumbnailer is on
// PATH, `figure framepick-vs-ffmpegthumbnailer <ratio> x`: our time for three
// frames over its time for one. Each time is the best of --runs after one
// run that warms the page cache.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "support/bench_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 25;

struct Options {
  int seconds = 60;
  int gop = 250;
  int runs = 3;
  std::string dir;
  std::string video;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  options->dir = bench::ScratchFolder();
  bench::OptionParser parser("framepick [--seconds N] [--gop N] [--runs N] [--dir FOLDER] [--video FILE]");
  parser.Add("--seconds", &options->seconds);
  parser.Add("--gop", &options->gop);
  parser.Add("--runs", &options->runs);
  parser.Add("--dir", &options->dir);
  parser.Add("--video", &options->video);
  if (!parser.Parse(argc, argv)) return false;
  options->gop = std::max(1, options->gop);
  options->runs = std::max(1, options->runs);
  return options->seconds > 0 || parser.Usage();
}

std::string ErrorText(int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return text;
}

// Moving gradients under slowly changing blocks of texture: something the
// encoder has to work for, unlike a flat picture.
void DrawFrame(AVFrame* f, int k) {
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = f->data[0] + y * f->linesize[0];
    for (int x = 0; x < kWidth; ++x) {
      const unsigned block = static_cast<unsigned>((x >> 4) * 7919 + (y >> 4) * 104729 + (k / 12) * 31);
      const unsigned texture = (block * 2654435761u) >> 27;  // 0..31 per 16x16 block
      row[x] = static_cast<uint8_t>(((x + 2 * y + 3 * k) & 191) + texture);
    }
  }
  for (int y = 0; y < kHeight / 2; ++y) {
    uint8_t* u = f->data[1] + y * f->linesize[1];
    uint8_t* v = f->data[2] + y * f->linesize[2];
    for (int x = 0; x < kWidth / 2; ++x) {
      u[x] = static_cast<uint8_t>(128 + ((x - k) & 63) - 32);
      v[x] = static_cast<uint8_t>(128 + ((y + k) & 63) - 32);
    }
  }
}

// Writes the video; returns the codec's name, or empty on failure.
std::string MakeVideo(const std::string& path, int seconds, int gop) {
  const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
  if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return {};
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return {};
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = kWidth;
  codec->height = kHeight;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = {1, kFps};
  codec->framerate = {kFps, 1};
  codec->gop_size = gop;
  codec->thread_count = 0;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (encoder->id == AV_CODEC_ID_H264) {
    av_opt_set(codec->priv_data, "preset", "veryfast", 0);
  } else {
    codec->bit_rate = 8'000'000;
    codec->max_b_frames = 2;
  }
  std::string name;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  int err = avcodec_open2(codec, encoder, nullptr);
  if (err >= 0) err = avcodec_parameters_from_context(stream->codecpar, codec);
  stream->time_base = codec->time_base;
  if (err >= 0) err = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (err >= 0) err = avformat_write_header(format, nullptr);
  frame->format = codec->pix_fmt;
  frame->width = kWidth;
  frame->height = kHeight;
  if (err >= 0) err = av_frame_get_buffer(frame, 0);
  const int frames = seconds * kFps;
  for (int k = 0; err >= 0 && k <= frames; ++k) {
    AVFrame* input = nullptr;
    if (k < frames) {
      av_frame_make_writable(frame);
      DrawFrame(frame, k);
      frame->pts = k;
      input = frame;
    }
    err = avcodec_send_frame(codec, input);
    while (err >= 0) {
      err = avcodec_receive_packet(codec, packet);
      if (err < 0) break;
      if (packet->duration == 0) packet->duration = 1;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      err = av_interleaved_write_frame(format, packet);
    }
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) err = 0;
  }
  if (err >= 0) err = av_write_trailer(format);
  if (err >= 0)
    name = encoder->name;
  else
    std::fprintf(stderr, "framepick: cannot make the video: %s\n", ErrorText(err).c_str());
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  if (format->pb) avio_closep(&format->pb);
  avformat_free_context(format);
  return name;
}

// Seconds the program took, or a negative number when it failed.
double Run(const std::vector<std::string>& args) {
  const double took = bench::RunTimed(args, "/dev/null", true);
  if (took < 0) std::fprintf(stderr, "framepick: %s failed\n", args[0].c_str());
  return took;
}

double Best(const std::vector<std::string>& args, int runs) {
  if (Run(args) < 0) return -1;  // warms the cache
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    const double t = Run(args);
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  bench::PrintMachine();
  av_log_set_level(AV_LOG_ERROR);
  std::string work = options.dir + "/framepick-bench-XXXXXX";
  if (!mkdtemp(work.data())) {
    std::perror("framepick: mkdtemp");
    return 1;
  }
  const std::string video = options.video.empty() ? work + "/video.mp4" : options.video;
  const std::string snaps = work + "/snaps";
  mkdir(snaps.c_str(), 0700);
  const std::string thumb = work + "/thumb.png";

  int status = 0;
  const std::string codec = options.video.empty() ? MakeVideo(video, options.seconds, options.gop) : "given";
  if (codec.empty()) {
    status = 1;
  } else {
    if (options.video.empty())
      std::printf("framepick: %d s of %dx%d at %d fps, %s in MP4, key frame every %d frames\n", options.seconds,
                  kWidth, kHeight, kFps, codec.c_str(), options.gop);
    const double ours = Best({FRAMEPICK_PATH, video, "-o", snaps, "-n", "3"}, options.runs);
    const bool threeFrames = FileExists(snaps + "/snap0.bmp") && FileExists(snaps + "/snap1.bmp") &&
                             FileExists(snaps + "/snap2.bmp");
    if (ours < 0 || !threeFrames) {
      std::fprintf(stderr, "framepick: Framepick did not write three frames\n");
      status = 1;
    } else {
      std::printf("figure framepick-three-frames-s %.3f s\n", ours);
      const std::string tool = bench::FindOnPath("ffmpegthumbnailer");
      if (tool.empty()) {
        bench::ToolMissing("framepick-vs-ffmpegthumbnailer", "ffmpegthumbnailer");
      } else {
        const double theirs = Best({tool, "-i", video, "-o", thumb}, options.runs);
        if (theirs <= 0) {
          std::fprintf(stderr, "framepick: ffmpegthumbnailer failed\n");
          status = 1;
        } else {
          std::printf("figure framepick-ffmpegthumbnailer-one-frame-s %.3f s\n", theirs);
          std::printf("figure framepick-vs-ffmpegthumbnailer %.3f x\n", ours / theirs);
        }
      }
    }
  }
  for (const char* name : {"snap0.bmp", "snap1.bmp", "snap2.bmp"}) unlink((snaps + "/" + name).c_str());
  rmdir(snaps.c_str());
  unlink(thumb.c_str());
  if (options.video.empty()) unlink(video.c_str());
  rmdir(work.c_str());
  return status;
}
