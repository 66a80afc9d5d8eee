/*
 * Reads a media file's container and stream descriptions with libmediainfo and turns them into
 * protocol lines for the codec-information binding. ReadMediaFacts feeds the open descriptor to
 * the library in 64 KiB chunks, moving the file position whenever the library asks to continue
 * elsewhere. It then copies the general, video, audio and other stream fields into MediaFacts as
 * UTF-8 strings. ReportOf writes a format line, then, for a recognised file, the container name
 * and info, a line per stream, the duration in seconds and a summary of the compact stream texts.
 */
#include "MediaFacts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <MediaInfo/MediaInfo.h>

#include <charconv>
#include <cstdio>

#include "libfqx/codec/fqx_codec_info_protocol.h"
#include "platform/codepage.h"

namespace hdxcodec {
namespace {

using MediaInfoLib::MediaInfo;
using MediaInfoLib::stream_t;

// Bit of Open_Buffer_Continue's answer: the library has read enough.
constexpr size_t kFinished = 0x08;
// Open_Buffer_Continue_GoTo_Get answers with this all-ones value when the library wants no seek;
// any other value is the file offset it wants to read next.
constexpr ZenLib::int64u kNoSeek = static_cast<ZenLib::int64u>(-1);

// The library answers in wide text, empty for a field it does not have; it is turned into UTF-8
// here, lossily for characters that cannot be converted.
std::string Field(MediaInfo& info, stream_t kind, size_t index, const wchar_t* name) {
  return platform::WideToUtf8Lossy(info.Get(kind, index, name));
}

// Empty parts are skipped and the separator goes only between two parts, so joining "", "a", then
// "b" with ", " gives "a, b".
void Join(std::string& out, const std::string& part, const char* separator) {
  if (part.empty()) return;
  if (!out.empty()) out += separator;
  out += part;
}

// The duration comes as text in milliseconds; text that does not start with a number gives empty
// text, and then no duration line is written. Example: "12345" becomes "12.345".
std::string SecondsText(const std::string& milliseconds) {
  double ms = 0;
  const char* end = milliseconds.data() + milliseconds.size();
  if (std::from_chars(milliseconds.data(), end, ms).ec != std::errc()) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", ms / 1000);
  return text;
}

// The compact form feeds the summary, as "AVC 1920x1080 29.970fps"; the full form is the stream's
// own line, "AVC, 1920x1080, 29.970 fps". The size is added only when both width and height are
// known.
std::string VideoText(const VideoFacts& v, bool compact) {
  std::string text;
  Join(text, v.format, compact ? " " : ", ");
  if (!v.width.empty() && !v.height.empty()) Join(text, v.width + "x" + v.height, compact ? " " : ", ");
  if (!v.frameRate.empty()) Join(text, v.frameRate + (compact ? "fps" : " fps"), compact ? " " : ", ");
  return text;
}

// Built like VideoText: compact "AAC 48000Hz 2ch" for the summary, full "AAC, 48000 Hz, 2 ch" for
// the stream line; empty fields are left out.
std::string AudioText(const AudioFacts& a, bool compact) {
  std::string text;
  Join(text, a.format, compact ? " " : ", ");
  if (!a.samplingRate.empty()) Join(text, a.samplingRate + (compact ? "Hz" : " Hz"), compact ? " " : ", ");
  if (!a.channels.empty()) Join(text, a.channels + (compact ? "ch" : " ch"), compact ? " " : ", ");
  return text;
}

}  // namespace

// When fstat fails the facts stay empty, and ReportOf then reports format 0.
MediaFacts ReadMediaFacts(int fd) {
  MediaFacts facts;
  struct stat st;
  if (fstat(fd, &st) != 0) return facts;
  const auto size = static_cast<ZenLib::int64u>(st.st_size);
  MediaInfo info;
  info.Open_Buffer_Init(size, 0);
  // Static, so the 64 KiB lies outside the stack; the one buffer is shared by every call.
  static unsigned char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // End of file or a read error ends the feed; the library is still finalised with what it has
    // read.
    if (n <= 0) break;
    // The finished bit of the library's answer stops reading early, before the whole file has been
    // read.
    if (info.Open_Buffer_Continue(buffer, static_cast<size_t>(n)) & kFinished) break;
    const ZenLib::int64u target = info.Open_Buffer_Continue_GoTo_Get();
    // After a seek request the library is initialised again at the new offset, so it knows where
    // the following bytes come from; a failed seek ends reading.
    if (target != kNoSeek) {
      if (lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) break;
      info.Open_Buffer_Init(size, target);
    }
  }
  info.Open_Buffer_Finalize();

  facts.container = Field(info, MediaInfoLib::Stream_General, 0, L"Format");
  facts.containerInfo = Field(info, MediaInfoLib::Stream_General, 0, L"Format/Info");
  facts.durationMs = Field(info, MediaInfoLib::Stream_General, 0, L"Duration");
  for (size_t i = 0; i < info.Count_Get(MediaInfoLib::Stream_Video); ++i)
    facts.video.push_back({Field(info, MediaInfoLib::Stream_Video, i, L"Format"),
                           Field(info, MediaInfoLib::Stream_Video, i, L"Width"),
                           Field(info, MediaInfoLib::Stream_Video, i, L"Height"),
                           Field(info, MediaInfoLib::Stream_Video, i, L"FrameRate")});
  for (size_t i = 0; i < info.Count_Get(MediaInfoLib::Stream_Audio); ++i)
    facts.audio.push_back({Field(info, MediaInfoLib::Stream_Audio, i, L"Format"),
                           Field(info, MediaInfoLib::Stream_Audio, i, L"SamplingRate"),
                           Field(info, MediaInfoLib::Stream_Audio, i, L"Channel(s)")});
  // Text, image, menu and other streams keep only their kind name and format.
  const struct {
    stream_t kind;
    const char* name;
  } others[] = {{MediaInfoLib::Stream_Text, "Text"},
                {MediaInfoLib::Stream_Image, "Image"},
                {MediaInfoLib::Stream_Menu, "Menu"},
                {MediaInfoLib::Stream_Other, "Other"}};
  for (const auto& o : others)
    for (size_t i = 0; i < info.Count_Get(o.kind); ++i)
      facts.other.push_back({o.name, Field(info, o.kind, i, L"Format")});
  return facts;
}

std::string ReportOf(const MediaFacts& facts) {
  // A file counts as recognised when a container, a video or an audio stream was found; otherwise
  // only the format line with 0 is returned.
  const bool known = !facts.container.empty() || !facts.video.empty() || !facts.audio.empty();
  std::string report = fqx::CodecInfoLine(fqx::kCodecKeyFormat, known ? "4" : "0");
  if (!known) return report;
  report += fqx::CodecInfoLine(fqx::kCodecKeyName, facts.container);
  if (!facts.containerInfo.empty()) report += fqx::CodecInfoLine(fqx::kCodecKeyText2, facts.containerInfo);
  // The summary starts with the container name and adds each stream's compact text after " / ", as
  // "MPEG-4 / AVC 1920x1080 / AAC 48000Hz 2ch".
  std::string summary = facts.container;
  for (const VideoFacts& v : facts.video) {
    report += fqx::CodecInfoLine(fqx::kCodecKeyVideo, VideoText(v, false));
    Join(summary, VideoText(v, true), " / ");
  }
  for (const AudioFacts& a : facts.audio) {
    report += fqx::CodecInfoLine(fqx::kCodecKeyAudio, AudioText(a, false));
    Join(summary, AudioText(a, true), " / ");
  }
  // The line shows the kind alone when the format is empty, else kind and format as "Menu:
  // format".
  for (const OtherFacts& o : facts.other)
    report += fqx::CodecInfoLine(fqx::kCodecKeyOther, o.format.empty() ? o.kind : o.kind + ": " + o.format);
  const std::string seconds = SecondsText(facts.durationMs);
  if (!seconds.empty()) report += fqx::CodecInfoLine(fqx::kCodecKeyValue, seconds);
  report += fqx::CodecInfoLine(fqx::kCodecKeySummary, summary);
  return report;
}

}  // namespace hdxcodec
