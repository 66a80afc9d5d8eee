// The thumbnail maker: pictures decoded by the image layer or, failing that,
// by the image plug-ins, and frames of videos grabbed by Framepick; each one
// shrunk into the box, written as JPEG into the system's scratch file and
// appended from there to the record store.
//
// How thumbnails are made comes with each call, so two callers with
// different presets never see each other's values.
//
// Threads: any. One making runs at a time per maker (one scratch file; each
// video run gets a snapshot folder of its own); the store takes its own lock
// for each append.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Thumb/FramepickRunner.h"

namespace hdx {

// The defaults are those of a new preset.
struct ThumbMakeOptions {
  int m_maxWidth = 150;  // every thumbnail is shrunk into this box
  int m_maxHeight = 150;
  int m_frameCount = 3;  // thumbnails per video, and at most per multi-frame picture
  int m_interval = 0;    // seconds between video frames; 0 spreads them over the video
  int m_minWidth = 0;    // narrower or lower pictures get no thumbnail
  int m_minHeight = 0;
  // Framepick by absolute path (empty: videos get no thumbnail), and how
  // long one run may take.
  std::wstring m_framepickPath;
  int m_framepickWaitMs = kFramepickWaitMs;
};

// Where made thumbnails go: the record store.
class ThumbRecordSink {
 public:
  virtual ~ThumbRecordSink() = default;
  // Opens the store, or moves it into a file of its own, as every append
  // needs; false when that fails.
  virtual bool PrepareAppend() = 0;
  // Appends the JPEG file as one record and adds its offset, with the
  // store's own lines for what fails.
  virtual bool AddThumbDB(const std::wstring& jpegPath, std::vector<uint32_t>& offsets) = 0;
  // The same without a line when the file cannot be opened; `badAlloc`
  // (may be null) is the line, with the path, when no buffer can be had.
  virtual bool AppendThumbFile(const std::wstring& jpegPath, std::vector<uint32_t>& offsets,
                               const wchar_t* badAlloc) = 0;
};

// A sink that keeps each thumbnail's JPEG bytes instead of appending them:
// the offsets it gives are the records' indexes here. Whoever holds it
// appends the records to the store later (CThumbDB::AppendThumbBytes) and
// puts the store's offsets in place of the indexes. One thread.
class ThumbRecordBuffer : public ThumbRecordSink {
 public:
  bool PrepareAppend() override { return true; }
  bool AddThumbDB(const std::wstring& jpegPath, std::vector<uint32_t>& offsets) override;
  bool AppendThumbFile(const std::wstring& jpegPath, std::vector<uint32_t>& offsets, const wchar_t* badAlloc) override;
  // The records kept so far, in order; the buffer is empty afterwards.
  std::vector<std::vector<uint8_t>> TakeRecords() { return std::exchange(m_records, {}); }

 private:
  std::vector<std::vector<uint8_t>> m_records;
};

class ThumbMaker {
 public:
  // `store` must outlive the maker. Thumbnails are written as JPEG into
  // `scratchPath` before they are appended; empty: the system's scratch
  // file. A maker of its own scratch file works beside the others.
  explicit ThumbMaker(ThumbRecordSink& store, std::wstring scratchPath = std::wstring())
      : m_store(store), m_scratch(std::move(scratchPath)) {}
  ThumbMaker(const ThumbMaker&) = delete;
  ThumbMaker& operator=(const ThumbMaker&) = delete;

  // Makes the thumbnails of one file as `options` say, appends them and
  // adds their offsets to `offsets`; true when any were made. Pictures go
  // through the image layer, then the image plug-ins; videos (when no
  // picture thumbnail was made) through Framepick. Pictures are read from
  // regular files only (no link is followed, no FIFO or device opened).
  bool CreateThumb(const std::wstring& path, std::vector<uint32_t>& offsets, bool picture, bool video,
                   const ThumbMakeOptions& options);

 private:
  bool CreateImageThumb(const std::wstring& path, std::vector<uint32_t>& offsets, const ThumbMakeOptions& options);
  bool CreateSusieThumb(const std::wstring& path, std::vector<uint32_t>& offsets, const ThumbMakeOptions& options);
  bool CreateVideoThumb(const std::wstring& path, std::vector<uint32_t>& offsets, const ThumbMakeOptions& options);

  const std::wstring& Scratch() const;

  ThumbRecordSink& m_store;
  std::wstring m_scratch;
  std::mutex m_lock;  // held for a whole making
};

}  // namespace hdx
