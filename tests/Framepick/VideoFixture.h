// Small media files made with libavformat and libavcodec for the Framepick
// tests. Frame k of a video is filled with FrameColour(k), so a written
// bitmap tells which frame it holds; its top-left 16x16 block is white, so
// the bitmap also shows which way up it is.
#pragma once

#include <cstdint>
#include <string>

namespace fptest {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

constexpr int kMarkerSize = 16;

// 16 levels per channel, 8 + 16 x level: 4096 frames told apart even after
// a lossy round trip moves each channel by up to 7.
Rgb FrameColour(int index);
// The frame whose colour is within 7 of `c` in every channel, or -1.
int FrameOfColour(Rgb c);

struct VideoSpec {
  int width = 64;
  int height = 48;
  int fpsNum = 1;  // frames per second as a fraction
  int fpsDen = 1;
  int frames = 10;
  int gop = 7;  // key frame every gop frames, so positions fall between them
  int bFrames = 0;
  // Draws a pattern that moves from frame to frame over the colour, so each
  // frame is coded from the ones it refers to and a wrong reference shows.
  bool moving = false;
  bool withAudio = false;  // adds an interleaved mono audio track
  int audioSeconds = 0;    // the audio track's length when longer than the video
  const char* container = "avi";
  const char* codec = "mpeg4";
};

// Each returns an empty string, or what went wrong.
std::string WriteColourVideo(const std::string& path, const VideoSpec& spec);
std::string WriteAudioOnly(const std::string& path, int seconds);

}  // namespace fptest
