// The codec module: records the container and stream formats of video files
// as the item's "VideoCodec" record (one summary line) and "VideoCodec2"
// record (the container and the video, audio and other stream texts), as
// the codec helper hdx-codecinfo tells them. A query that fails or runs past
// its deadline leaves the file without them; the next file is asked anew.
// In update mode an unchanged file keeps both previous records.
#pragma once

#include <string>

#include "Catalog/Task/ReadFileModule.h"

namespace hdx::MakeCatalog {

// The extensions when the preset names none.
inline constexpr const wchar_t* kDefaultVideoCodecExts = L"avi mpg mpeg wmv flv mp4 mov";

class ReadVideoCodecModule : public IReadFileModule {
 public:
  // Loads the codec binding from `programFolder` (absolute); a failed load
  // is told once on the library log's error channel and makes every query
  // fail.
  explicit ReadVideoCodecModule(const std::wstring& programFolder);
  ~ReadVideoCodecModule() override;
  ReadVideoCodecModule(const ReadVideoCodecModule&) = delete;
  ReadVideoCodecModule& operator=(const ReadVideoCodecModule&) = delete;

  const wchar_t* GetLabel() const override { return L"[ 動画のコーデック情報を取得しています... ]"; }
  void Run(IReadFileItem* file) override;
};

}  // namespace hdx::MakeCatalog
