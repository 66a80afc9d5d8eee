// Opening and saving the document file. Reading the header and the leading
// "pass" and "thmb" chunks, the password prompt, the temporary files, the
// loading and saving dialogs and the thumbnail store's hand-over live here;
// the model keeps its content and its in-memory operations (HDXDoc).
//
// Each step reports how it ended as a value; the user is told in the
// program's own words, and each failure goes to the library log. An open
// reads into a fresh document and hands its content over only when the
// whole file was read; a failed save leaves the file as it was and the
// document modified. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Catalog/DocumentFile.h"
#include "SaveLoad/CatalogFileStatus.h"
#include "libfqx/core/fqx_object.h"

class HDXDoc;

namespace fqx {
class FqxFile;
}

namespace platform {
class PosixFile;
}

namespace hdx {

class DocumentFileDialogs;

// The one open of every reader of a document file (the window's Open, the
// loading worker, the tools, hdxc-dump). Anything but a regular file (a
// symbolic link followed) is refused before it is opened, so a FIFO never
// blocks and a device is never opened. False with the reason the user is
// told in `*reason` (may be null): "Is a FIFO", "Is a directory", "Is a
// device", "Is a socket", or the system's text.
bool OpenDocumentForReading(const std::wstring& path, platform::PosixFile* file, std::wstring* reason = nullptr);
// The same as a stream, held with a shared lock as fqx::FqxFile::Open
// holds it; null when refused.
fqx::FqxPtr<fqx::FqxFile> OpenDocumentStream(const std::wstring& path);
// What the user is told when `path` could not be opened: the path,
// "ファイルを開けませんでした。" and the reason, a line each.
std::wstring OpenFailureText(const std::wstring& path, const std::wstring& reason);
// What the user is told when the header or the body of `path` was refused
// (`code` not kOk): the path and the text of the code, a line each.
std::wstring HeaderFailureText(const std::wstring& path, CatalogHeaderCode code);
// What the user is told when the document's body was read but failed the
// reader's checks: the path, "ファイルの読み込みに失敗しました。" and the
// reader's line; when memory ran out, the path and "メモリが足りません".
std::wstring ReadFailureText(const std::wstring& path, const CatalogFileStatus& status);

// Reads the header and the leading chunks of the file at `path` and asks
// for the password when there is one (the digest goes to `doc`, may be
// null). On success the offset of the compressed body and where the
// thumbnail store lies.
CatalogHeader ReadLeadingChunks(const std::wstring& path, HDXDoc* doc);
// The same, then the body inflated into `tempPath`.
CatalogHeader ReadCatalogHeader(const std::wstring& path, HDXDoc* doc, const std::wstring& tempPath);
// Inflates the catalog file into `tempPath`, its first `offset` bytes
// copied unchanged; a failure is logged.
bool DecompressCatalogContent(const std::wstring& tempPath, const std::wstring& catalogPath, uint64_t offset);
// Whether the zlib stream at `bodyOffset` of the file inflates whole; a
// failure is logged as DecompressCatalogContent logs it.
bool BodyInflates(const std::wstring& path, uint64_t bodyOffset);
// Logs the line of a failed inflation (fqx::kInflate*); true for success.
bool ReportInflation(int rc);

// The commands Open and Save on `doc`; false when nothing was opened or
// saved (the user has been told). One that failed tells `*why` (may be
// null) what it told the user or the log; empty after a cancel.
bool OpenDocumentFile(HDXDoc& doc, const std::wstring& path, std::wstring* why = nullptr);
bool SaveDocumentFile(HDXDoc& doc, const std::wstring& path, std::wstring* why = nullptr);
// Whether a save to `path` could begin (platform::CanBeginAtomicSave): a
// job that ends with a save checks it first and refuses with `*why`, the
// text the save would tell, when it could not.
bool DocumentCanBeSaved(const std::wstring& path, std::wstring* why);

// What the user is told when the document could not be written to `path`:
// the path, the failure, and the reason the system gave (no room, no
// permission, ...) when it gave one.
std::wstring SaveFailureText(const std::wstring& path, const CatalogFileStatus& status);
// What the user is told when `path` is a read-only file.
std::wstring ReadOnlySaveText(const std::wstring& path);

// The dialogs opening and saving run. Before any are installed every run
// fails, as if its dialog had been cancelled.
DocumentFileDialogs& GetDocumentFileDialogs();
// Installs `dialogs` (null: none) and returns the previous ones; the caller
// keeps ownership. From the first call on, HDXDoc's file members come to
// this service.
DocumentFileDialogs* SetDocumentFileDialogs(DocumentFileDialogs* dialogs);

}  // namespace hdx
