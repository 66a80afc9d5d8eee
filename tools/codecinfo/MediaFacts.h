// The facts hdx-codecinfo reports about a media file, read with libmediainfo,
// and the report made of them.
#pragma once

#include <string>
#include <vector>

namespace hdxcodec {

struct VideoFacts {
  std::string format, width, height, frameRate;
};
struct AudioFacts {
  std::string format, samplingRate, channels;
};
struct OtherFacts {
  std::string kind, format;  // kind: "Text", "Image", "Menu", "Other"
};

struct MediaFacts {
  std::string container;    // empty: nothing recognised
  std::string containerInfo;
  std::string durationMs;
  std::vector<VideoFacts> video;
  std::vector<AudioFacts> audio;
  std::vector<OtherFacts> other;
};

// Reads the open file from its start, following the library's seeks.
MediaFacts ReadMediaFacts(int fd);

// The protocol lines: format code 4 for a recognised file, 0 otherwise.
std::string ReportOf(const MediaFacts& facts);

}  // namespace hdxcodec
