/*
 * Makes JPEG thumbnails for files and hands them to a record sink. CreateThumb first tries the
 * image layer, then the image plug-ins, then Framepick for videos. Each path shrinks its picture
 * into the options' box, writes it as JPEG into the scratch file and passes that file to the sink.
 * ThumbRecordBuffer is a sink that keeps the bytes in memory and gives out indexes instead of
 * store offsets. All work on one maker runs under its mutex, because every path writes the same
 * scratch file.
 */
#include "Thumb/ThumbMaker.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <system_error>

#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/LogQueue.h"
#include "Main/TextLog.h"
#include "Thumb/Image.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/susie/fqx_image_functions.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "platform/temp_folder.h"

namespace {

// The JPEG quality that ToThumbDepth sets on pictures from the image layer.
constexpr int kThumbJpegQuality = 95;

bool Exists(const std::wstring& path) {
  struct stat st;
  return ::stat(platform::EncodeOsName(path).c_str(), &st) == 0;
}

// Fails on a missing or empty file, on one larger than `most`, when the buffer cannot be
// allocated, or when nothing is read. A short read trims the buffer to the bytes actually read.
bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>* bytes, uint64_t most = hdx::kImageMaxFileBytes) {
  platform::PosixFile file;
  if (!file.OpenRegular(path)) return false;
  const int64_t size = file.Size();
  if (size <= 0 || static_cast<uint64_t>(size) > most) return false;
  try {
    bytes->resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int64_t n = file.Read(bytes->data(), bytes->size());
  if (n <= 0) return false;
  bytes->resize(static_cast<size_t>(n));
  return true;
}

// Shrinks the picture into the box, never enlarging it. The size comes
// from the picture as stored, whatever size a scaled decode gave.
bool FitIntoBox(hdx::Image& image, int maxWidth, int maxHeight) {
  int width = std::max(image.GetSourceWidth(), 0);
  int height = std::max(image.GetSourceHeight(), 0);
  // The source size is used rather than the decoded size, so a picture decoded at reduced scale is
  // still fitted from its true dimensions.
  fqx::FitSize(height, width, maxWidth, maxHeight);
  // A sliver of a picture still keeps one pixel.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // When the picture already has the fitted size, no resample is done and the call counts as
  // success.
  if (width == image.GetWidth() && height == image.GetHeight()) return true;
  return image.Resample(width, height);
}

// Pixel depth is brought to 24 bits, except that grayscale pictures below 24 bits keep their
// depth.
void ToThumbDepth(hdx::Image& image) {
  image.SetJpegQuality(kThumbJpegQuality);
  if (image.GetBpp() > 24)
    image.DecreaseBpp(24);
  else if (image.GetBpp() < 24 && !image.IsGrayScale())
    image.IncreaseBpp(24);
}

// A fresh folder for one Framepick run, inside the thumbnail folder.
std::wstring MakeSnapshotFolder() {
  // Without a configured thumbnail folder, the process temp folder makes a folder prefixed
  // HDXSNAP.
  std::wstring base = GetSys().thumbTempFolder;
  if (base.empty()) return platform::ProcessTempFolder().MakeTempFolder(L"HDXSNAP");
  std::string templ = platform::EncodeOsName(base);
  // Adds a slash only when one is missing, so "/tmp/t" and "/tmp/t/" both become
  // "/tmp/t/SNAPXXXXXX".
  if (templ.back() != '/') templ += '/';
  templ += "SNAPXXXXXX";
  // mkdtemp replaces the XXXXXX in place, so on success `templ` holds the created folder's path.
  // On failure the empty result tells the caller to give up.
  if (!::mkdtemp(templ.data())) return {};
  return platform::DecodeOsName(templ);
}

std::wstring ErrorText(int error) {
  // Turns an errno value into the C library's message text, for the log.
  return platform::DecodeOsName(std::error_code(error, std::generic_category()).message());
}

// One frame Framepick left, shrunk into the box, as JPEG into the scratch
// file.
bool ConvertSnapshot(const std::wstring& snapshot, const std::wstring& scratch, const hdx::ThumbMakeOptions& options) {
  // A frame Framepick did not write is skipped here without a log line.
  if (!Exists(snapshot)) return false;
  // Any old scratch file is removed first, so a failed save cannot leave an earlier thumbnail to
  // be appended. If the removal fails, the frame is dropped.
  if (Exists(scratch) && ::unlink(platform::EncodeOsName(scratch).c_str()) != 0) return false;
  hdx::Image image;
  if (!image.Load(snapshot, fqx::kImageTypeBmp)) {
    hdx::TextLogAddLine(L"hdx.ThumbDB: nvalid thumb image.");
    return false;
  }
  // Unlike the image-layer path, snapshots get no depth change or quality setting before saving.
  if (!FitIntoBox(image, options.m_maxWidth, options.m_maxHeight) || !image.SaveJpeg(scratch)) {
    hdx::TextLogAddLine(L"hdx.ThumbDB: Could not save thumb image.");
    return false;
  }
  return true;
}

}  // namespace

namespace hdx {

bool ThumbRecordBuffer::AddThumbDB(const std::wstring& jpegPath, std::vector<uint32_t>& offsets) {
  // Takes the same path as AppendThumbFile; this sink adds no log lines of its own.
  return AppendThumbFile(jpegPath, offsets, nullptr);
}

bool ThumbRecordBuffer::AppendThumbFile(const std::wstring& jpegPath, std::vector<uint32_t>& offsets,
                                        const wchar_t*) {
  std::vector<uint8_t> bytes;
  // A record's length field is 32 bits; the store refuses more anyway.
  if (!ReadWholeFile(jpegPath, &bytes, UINT32_MAX)) return false;
  // The offset is taken before the push, so it equals the new record's index. For example, with
  // two records kept, the next offset is 2.
  offsets.push_back(static_cast<uint32_t>(m_records.size()));
  m_records.push_back(std::move(bytes));
  return true;
}

// Returns a reference to either the maker's own path or the system's, so callers copy it before
// doing other work.
const std::wstring& ThumbMaker::Scratch() const { return m_scratch.empty() ? GetSys().tempFilePath : m_scratch; }

bool ThumbMaker::CreateThumb(const std::wstring& path, std::vector<uint32_t>& offsets, bool picture, bool video,
                             const ThumbMakeOptions& options) {
  std::lock_guard<std::mutex> making(m_lock);
  if (!Exists(path)) return false;
  const size_t before = offsets.size();
  // The plug-ins are tried whenever the image layer returns false. Their result is not checked
  // here, because growth of `offsets` is what counts.
  if (picture && !CreateImageThumb(path, offsets, options)) CreateSusieThumb(path, offsets, options);
  // Videos are tried only when neither picture path added a thumbnail.
  if (video && offsets.size() == before) CreateVideoThumb(path, offsets, options);
  return offsets.size() > before;
}

bool ThumbMaker::CreateImageThumb(const std::wstring& path, std::vector<uint32_t>& offsets,
                                  const ThumbMakeOptions& options) {
  const int format = fqx::GetImageTypeFromExtension(path);
  // A file whose extension names no known format returns false, so the plug-ins get their turn.
  if (format == fqx::kImageTypeNone) return false;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  Image image;
  // The box is set before decoding, which lets the decoder work at reduced scale.
  image.SetDecodeBox(options.m_maxWidth, options.m_maxHeight);
  if (!image.Decode(bytes, format)) {
    TextLogPrintf(L"hdx.ThumbDB.CxImage: Invalid image. (%s)", path.c_str());
    return false;
  }
  // The minimum size is checked against the source dimensions, not the scaled decode.
  if (image.GetSourceWidth() < options.m_minWidth || image.GetSourceHeight() < options.m_minHeight) return false;
  // The store is prepared only after decoding and the size check pass.
  if (!m_store.PrepareAppend()) {
    TextLogPrintf(L"hdx.ThumbDB.CxImage: Could not open database file. (%s)", path.c_str());
    return false;
  }
  const std::wstring scratch = Scratch();
  // Reused for every frame: it fits the current image, sets its depth and overwrites the scratch
  // file.
  auto save = [&] {
    if (FitIntoBox(image, options.m_maxWidth, options.m_maxHeight)) {
      ToThumbDepth(image);
      if (image.SaveJpeg(scratch)) return true;
    }
    TextLogPrintf(L"hdx.ThumbDB.CxImage: Could not save image. (%s)", path.c_str());
    return false;
  };

  const int frames = image.GetNumFrames();
  // A picture reporting no frames gets exactly one thumbnail.
  if (frames < 1) return save() && m_store.AddThumbDB(scratch, offsets);

  int count = options.m_frameCount;
  // Frames are spread a quarter of the way apart. With 10 frames and a count of 3, step is 2,
  // giving frames 0, 2 and 4. With 2 frames and a count of 3, count drops to 2 and step to 1,
  // giving frames 0 and 1.
  int step = frames / 4;
  if (frames < count) {
    count = frames;
    step = 1;
  }
  // A step of 0 would make every thumbnail of frame 0.
  step = std::max(step, 1);
  count = std::max(count, 1);
  int frame = 0;
  // The first pass uses the image as first decoded. Later passes select the next frame and decode
  // again, stopping early when the step runs past the last frame.
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      frame += step;
      if (frame >= frames) break;
      image.SetFrame(frame);
      // Later frames are decoded with kImageFormatUnknown rather than the extension's format.
      if (!image.Decode(bytes, kImageFormatUnknown)) {
        TextLogPrintf(L"hdx.ThumbDB.CxImage: Invalid image. (%s)", path.c_str());
        return false;
      }
    }
    // Any failed save or append stops the run, but records already appended stay in the sink.
    if (!save() || !m_store.AddThumbDB(scratch, offsets)) return false;
    TextLogPrintf(L"hdx.ThumbDB: Create Thumb : %s (%s)", path.c_str(), scratch.c_str());
  }
  return true;
}

bool ThumbMaker::CreateSusieThumb(const std::wstring& path, std::vector<uint32_t>& offsets,
                                  const ThumbMakeOptions& options) {
  fqx::FqxSusiePluginMgr* plugins = GetSys().susieMgr.get();
  if (!plugins) return false;
  fqx::BITMAPINFOHEADER header{};
  std::unique_ptr<fqx::FqxDibPixels> dib = plugins->GetPicture(path, &header);
  if (!dib) return false;
  // The height is taken as an absolute value because bitmap headers store top-down pictures with a
  // negative height. Widening to int64_t keeps std::abs from overflowing.
  if (header.biWidth < options.m_minWidth || std::abs(static_cast<int64_t>(header.biHeight)) < options.m_minHeight)
    return false;
  Image image;
  // The row stride is width times channels, with no padding between rows.
  const bool made = image.CreateFromPixels(dib->m_width, dib->m_height, dib->m_channels, dib->m_pixels.data(),
                                           static_cast<size_t>(dib->m_width) * dib->m_channels, dib->m_bpp);
  dib.reset();
  if (!made) {
    TextLogPrintf(L"hdx.ThumbDB.SusiePlugin: Could not create CxImage from Bitmap (%s)", path.c_str());
    return false;
  }
  if (!m_store.PrepareAppend()) {
    TextLogPrintf(L"hdx.ThumbDB.SusiePlugin: Could not open database (%s)", path.c_str());
    return false;
  }
  const std::wstring scratch = Scratch();
  if (!FitIntoBox(image, options.m_maxWidth, options.m_maxHeight) || !image.SaveJpeg(scratch)) {
    TextLogPrintf(L"hdx.ThumbDB.SusiePlugin: Could not save image. (%s)", path.c_str());
    return false;
  }
  return m_store.AppendThumbFile(scratch, offsets, L"hdx.ThumbDB.usiePlugin: Bad Alloc (%s)");
}

bool ThumbMaker::CreateVideoThumb(const std::wstring& path, std::vector<uint32_t>& offsets,
                                  const ThumbMakeOptions& options) {
  // The store is prepared before Framepick runs, so a store that cannot be opened never starts the
  // external program.
  if (!m_store.PrepareAppend()) return false;
  // A folder of its own per run: nothing another run wrote can be taken
  // for this video's frames.
  const std::wstring folder = MakeSnapshotFolder();
  if (folder.empty()) {
    TextLogPrintf(L"hdx.ThumbDB: Could not create snapshot folder. (%s)", path.c_str());
    return false;
  }
  FramepickRequest request;
  request.program = options.m_framepickPath;
  request.video = path;
  request.outputFolder = folder;
  request.frameCount = options.m_frameCount;
  request.width = options.m_maxWidth;
  request.height = options.m_maxHeight;
  request.interval = options.m_interval;
  // The full command line goes to the trace channel before the run.
  LibraryLogLine(LOG_CHANNEL_TRACE, FramepickCommandLine(request));
  const FramepickRun run = RunFramepick(request, options.m_framepickWaitMs);
  bool ok = true;
  if (run.outcome == FramepickOutcome::NotStarted) {
    TextLogAddLine(L"hdx.ThumbDB: Create process failed. (Framepick.exe)");
    // The OS error from the failed start is queued as readable text.
    QueueLogLine(ErrorText(run.error));
    ok = false;
  } else {
    const std::wstring line = FramepickExitLine(run.exitCode, path);
    if (!line.empty()) QueueLogLine(line);
  }
  // Frames of a run killed at the deadline may be half written.
  if (ok && run.outcome != FramepickOutcome::TimedOut) {
    const std::wstring scratch = Scratch();
    // Snapshots are looked for as snap0.bmp to snapN-1.bmp in the run's folder. Missing or
    // unconvertible frames are skipped, while a failed append ends the loop.
    for (int i = 0; i < options.m_frameCount; ++i) {
      const std::wstring snapshot = fqx::FormatString(L"%s/snap%d.bmp", folder.c_str(), i);
      if (!ConvertSnapshot(snapshot, scratch, options)) continue;
      if (!m_store.AppendThumbFile(scratch, offsets, nullptr)) {
        ok = false;
        break;
      }
    }
  }
  // The folder is removed on every path after it was created, including failures.
  platform::ProcessTempFolder().RemoveTree(folder);
  // This can return true with no frame appended. CreateThumb then sees `offsets` unchanged and
  // reports failure.
  return ok;
}

}  // namespace hdx
