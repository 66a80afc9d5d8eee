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

class HDXDoc;

namespace hdx {

class DocumentFileDialogs;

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
// saved (the user has been told). A save that failed tells `*why` (may be
// null) what it told the user or the log; empty after a cancel.
bool OpenDocumentFile(HDXDoc& doc, const std::wstring& path);
bool SaveDocumentFile(HDXDoc& doc, const std::wstring& path, std::wstring* why = nullptr);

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
