// What the document's file operations share with the model: the handler
// HDXDoc hands them to, the outcome of reading a file's header, the error a
// cancelled or wrong password ends an open with, and where the opened file
// keeps its thumbnail store.
//
// The model reads and writes no file itself. The file layer installs a
// handler, and HDXDoc::OnOpenDocument, OnSaveDocument, ReadCatalogHeader and
// DecompressCatalogContent pass their work on to it. UI thread only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class HDXDoc;

namespace hdx {

// The password prompt was cancelled or the password did not match; the
// open ends with an empty message.
class password_error : public std::runtime_error {
 public:
  password_error() : std::runtime_error("") {}
};

// The data of the file's first top-level "thmb" chunk: the thumbnail store.
struct ThumbArea {
  uint64_t offset = 0;
  uint64_t length = 0;  // 0: the file has no thumbnails
};

// How reading a document file's header and leading chunks ended.
enum class CatalogHeaderCode {
  kOk,
  kOpenFailed,         // the file could not be opened
  kOldVersion,         // the header is that of a version older than any read here
  kNotDocument,        // too short for a header, or a header of no version read here
  kBroken,             // a leading chunk failed a check
  kPasswordRefused,    // the prompt was cancelled or the password did not match
  kContentUnreadable,  // the body could not be inflated
};

struct CatalogHeader {
  CatalogHeaderCode code = CatalogHeaderCode::kOk;
  uint64_t bodyOffset = 0;  // where the compressed body starts
  ThumbArea thumbs;

  bool ok() const { return code == CatalogHeaderCode::kOk; }
};

// The text an open that failed with `code` reports ("could not open file",
// ...); empty for kOk and for a refused password.
const char* CatalogHeaderText(CatalogHeaderCode code);

// Opens and saves the document's file on the model's behalf.
class DocumentFileHandler {
 public:
  virtual ~DocumentFileHandler() = default;
  virtual bool OpenDocument(HDXDoc& doc, const std::wstring& path) = 0;
  virtual bool SaveDocument(HDXDoc& doc, const std::wstring& path) = 0;
  virtual CatalogHeader ReadCatalogHeader(const std::wstring& path, HDXDoc* doc, const std::wstring& tempPath) = 0;
  virtual bool DecompressCatalogContent(const std::wstring& tempPath, const std::wstring& catalogPath,
                                        uint64_t offset) = 0;
};

// The installed handler. Before one is installed every open and save fails
// and no header is read.
DocumentFileHandler& GetDocumentFileHandler();
// Installs `handler` (null: none) and returns the previous one; the caller
// keeps ownership.
DocumentFileHandler* SetDocumentFileHandler(DocumentFileHandler* handler);

}  // namespace hdx
