// How opening and saving run the loading and saving dialogs. The program
// installs the windows (CLoadingDlg, CSavingDlg) with
// hdx::SetDocumentFileDialogs (DocumentFileService.h); tests install a
// stand-in that runs the same workers without a display. Each call is
// modal: it returns on the UI thread once its workers have ended.
#pragma once

#include <cstdint>
#include <string>

class HDXDoc;

namespace hdx {

class ThumbChunkSource;
struct CatalogFileStatus;

// How a run ended: kDone only when the dialog ended with OK; kCancelled
// when the user stopped it, which is no failure to report.
enum class FileJobEnd { kDone, kFailed, kCancelled };

class DocumentFileDialogs {
 public:
  virtual ~DocumentFileDialogs() = default;
  // Reads the file `path` into `doc`: the uncompressed form when
  // `bodyOffset` is 0, else the document file as saved, whose zlib stream
  // starts at `bodyOffset` and is inflated while it is read. kDone only
  // when the whole file was read; otherwise `doc` is as it was. How the
  // reader ended goes to `*status` (may be null).
  virtual FileJobEnd RunLoading(HDXDoc& doc, const std::wstring& path, uint64_t bodyOffset,
                                CatalogFileStatus* status) = 0;
  // Writes `doc` (with the store of `thumbs`, may be null) into `tempPath`,
  // then compresses that into `targetPath`; kDone only when the target was
  // written whole, otherwise it is as it was. How the last worker ended
  // goes to `*status` (may be null).
  virtual FileJobEnd RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                               ThumbChunkSource* thumbs, CatalogFileStatus* status) = 0;
};

}  // namespace hdx
