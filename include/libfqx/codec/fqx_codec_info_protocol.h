// What hdx-codecinfo prints on its standard output and the binding reads:
// UTF-8 lines "<key> <value>", one per field and one per stream text, in
// any order. Backslash, line feed and carriage return in a value are written
// as "\\", "\n" and "\r". Unknown keys are skipped, so either side may grow.
//
//   format 4
//   name AVI
//   video MPEG-4 Visual, 64x48, 1.000 fps
//   audio PCM, 8000 Hz, 1 ch
//   value 10.000
//   summary AVI / MPEG-4 Visual 64x48 1.000fps / PCM 8000Hz 1ch
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fqx {

inline constexpr char kCodecKeyFormat[] = "format";
inline constexpr char kCodecKeyName[] = "name";
inline constexpr char kCodecKeyText2[] = "text2";
inline constexpr char kCodecKeyVideo[] = "video";
inline constexpr char kCodecKeyAudio[] = "audio";
inline constexpr char kCodecKeyOther[] = "other";
inline constexpr char kCodecKeyValue[] = "value";
inline constexpr char kCodecKeySummary[] = "summary";

// The helper's output is refused beyond this size.
inline constexpr size_t kCodecOutputMaxBytes = 1 << 20;

// One "<key> <value>\n" line with the value escaped.
std::string CodecInfoLine(std::string_view key, std::string_view value);

// The helper's answer as read from its output, before any limit is applied.
struct CodecInfoAnswer {
  bool hasFormat = false;
  int formatCode = 0;
  std::string name, text2, summary;  // UTF-8
  std::vector<std::string> video, audio, other;
  double value = 0;
};

// False when the output has no valid "format" line.
bool ParseCodecInfoOutput(std::string_view output, CodecInfoAnswer* answer);

}  // namespace fqx
