// Container, streams and codecs of a video or audio file, asked of our helper
// program hdx-codecinfo (tools/codecinfo, over libmediainfo). The helper
// runs once per file in a child process of its own and is killed, with
// anything it started, at the query deadline: a file on which the library
// hangs costs the deadline and the next file is asked normally. No thread
// is ever killed.
//
// The binding state is one per process. Load and Unload belong to the
// catalog-building side; GetFileInfo may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fqx {

// Beside the main program.
inline constexpr char kVideoInfoHelperName[] = "hdx-codecinfo";
inline constexpr int kVideoInfoDeadlineMs = 5000;

// Results of VideoInfoDll::GetFileInfo.
inline constexpr int kVideoInfoOk = 0;
inline constexpr int kVideoInfoFailed = -1;  // not loaded, not recognised, or the helper failed
inline constexpr int kVideoInfoTimedOut = -2;
inline constexpr int kVideoInfoNoFile = -3;

// Lines the video-codec module writes when it loads and when it goes.
inline constexpr wchar_t kVideoInfoLoadedLog[] = L"Sinku.dll をロードしました。";
inline constexpr wchar_t kVideoInfoLoadFailedLog[] = L"Sinku.dll のロードに失敗しました。";
inline constexpr wchar_t kVideoCodecModuleDestructedLog[] = L"ReadVideoCodecModule: destructed.";

inline constexpr int kVideoStreamTextCount = 10;
inline constexpr int kAudioStreamTextCount = 10;
inline constexpr int kOtherStreamTextCount = 5;
// Bytes of the ANSI (CP932) fields the texts were kept in, terminator
// included: a longer text is cut to fit.
inline constexpr size_t kVideoInfoNameBytes = 32;
inline constexpr size_t kVideoInfoTextBytes = 512;

struct VideoCodecInfo {
  int32_t m_formatCode = 0;  // 0, 1 and 2: not recognised
  std::wstring m_name;       // container or format
  std::wstring m_text2;      // a second description
  std::array<std::wstring, kVideoStreamTextCount> m_video;
  int32_t m_videoCount = 0;
  std::array<std::wstring, kAudioStreamTextCount> m_audio;
  int32_t m_audioCount = 0;
  std::array<std::wstring, kOtherStreamTextCount> m_other;
  int32_t m_otherCount = 0;
  double m_value = 0;      // the file's duration in seconds
  std::wstring m_summary;  // one line; made only for format codes above 3
};

class VideoInfoDll {
 public:
  // True at once when loaded. Otherwise finds the helper in `programFolder`
  // (absolute): true when it is there and may be run.
  static bool Load(const std::wstring& programFolder);
  static void Unload();
  static bool IsLoaded();

  // kVideoInfoOk, or kVideoInfoFailed (not loaded, the helper failed, or
  // format code 0, 1 or 2; the fields it gave are copied all the same),
  // kVideoInfoTimedOut (nothing copied) or kVideoInfoNoFile (missing, or
  // not a regular file: a link, FIFO or device is not looked into).
  static int GetFileInfo(const std::wstring& path, VideoCodecInfo* info);

  // How long a query may run; kVideoInfoDeadlineMs unless a test changes it.
  static void SetQueryDeadline(int milliseconds);
  static int QueryDeadline();
};

}  // namespace fqx
