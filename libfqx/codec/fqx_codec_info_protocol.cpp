/*
 * Writes and reads a line-based answer: each line is a key, one space and a value in which
 * backslash, newline and carriage return are escaped. The parser splits each line at its first
 * space and files the value by known key. Video, audio and other lines build up lists, and any
 * other repeated key keeps its last value. The answer counts only when a format line held a valid
 * number.
 */
#include "libfqx/codec/fqx_codec_info_protocol.h"

#include <charconv>

namespace fqx {
namespace {

// Reverses CodecInfoLine's escapes: "\n" gives a newline, "\r" a carriage return, and a backslash
// before any other character gives that character, so "\\" gives one backslash. A lone backslash
// at the end is kept.
std::string Unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const char next = value[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

template <typename T>
bool ParseNumber(std::string_view text, T* out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && p == end;
}

}  // namespace

std::string CodecInfoLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += ' ';
  // Each character is escaped on its own, so a backslash is never escaped twice.
  for (const char c : value) {
    if (c == '\\') {
      line += "\\\\";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line += c;
    }
  }
  line += '\n';
  return line;
}

bool ParseCodecInfoOutput(std::string_view output, CodecInfoAnswer* answer) {
  CodecInfoAnswer a;
  while (!output.empty()) {
    const size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    // A last line without a newline is still read.
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    const size_t space = line.find(' ');
    // Lines without a space are skipped. The value may itself contain spaces.
    if (space == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, space);
    const std::string_view raw = line.substr(space + 1);
    if (key == kCodecKeyFormat) {
      // Only the last format line counts, so a later malformed one clears hasFormat.
      a.hasFormat = ParseNumber(raw, &a.formatCode);
    } else if (key == kCodecKeyValue) {
      if (!ParseNumber(raw, &a.value)) a.value = 0;
    } else if (key == kCodecKeyName) {
      a.name = Unescape(raw);
    } else if (key == kCodecKeyText2) {
      a.text2 = Unescape(raw);
    } else if (key == kCodecKeySummary) {
      a.summary = Unescape(raw);
    } else if (key == kCodecKeyVideo) {
      a.video.push_back(Unescape(raw));
    } else if (key == kCodecKeyAudio) {
      a.audio.push_back(Unescape(raw));
    } else if (key == kCodecKeyOther) {
      a.other.push_back(Unescape(raw));
    }
  }
  // Without a valid format the caller's answer is left untouched.
  if (!a.hasFormat) return false;
  *answer = std::move(a);
  return true;
}

}  // namespace fqx
