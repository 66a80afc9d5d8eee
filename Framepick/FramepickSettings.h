// The settings of one Framepick run, as the command line leaves them.
#pragma once

#include <string>

namespace framepick {

constexpr int kDefaultFrameCount = 3;
constexpr int kDefaultTimeoutMs = 60000;
constexpr int kDefaultThumbSize = 150;

struct FramepickSettings {
  std::string inputPath;
  std::string outputFolder;
  int frameCount = kDefaultFrameCount;
  int timeoutMs = kDefaultTimeoutMs;  // per frame; below 0 waits without limit
  int intervalSeconds = 0;            // 0 or less spreads the frames evenly
  int width = kDefaultThumbSize;      // accepted, not used: frames keep their size
  int height = kDefaultThumbSize;
  std::string format;                 // accepted, not used: output is always bitmaps
};

}  // namespace framepick
