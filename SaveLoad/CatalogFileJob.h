// What the saving and loading dialogs hand their workers. The dialog owns
// the job, and it outlives the workers; the document is touched only by the
// running worker while the modal dialog keeps the UI away.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "libfqx/thread/fqx_message_bridge.h"

class HDXDoc;

namespace hdx {

class ThumbChunkSink;
struct CatalogSizes;
class ThumbChunkSource;

struct CatalogSaveJob {
  HDXDoc* document = nullptr;
  // The uncompressed form (CWriteCatalogThread). Empty: none is written;
  // the writer only measures the document into `sizes`, and the
  // compression runs the writer again straight into the deflater.
  std::wstring tempPath;
  std::wstring targetPath;  // the document file (CCompressThread)
  std::shared_ptr<CatalogSizes> sizes;
  fqx::MessageBridge* bridge = nullptr;
  fqx::MessageTargetId target = 0;       // the dialog
  ThumbChunkSource* thumbs = nullptr;    // null: no store to write
  // 1 / number of catalogs, stored by the writer before its first catalog;
  // the dialog scales step percents by it.
  std::atomic<double> stepFactor{0.0};
  // Set by the dialog's Cancel; the workers stop at their next block or
  // item and end with CatalogFileCode::Cancelled.
  std::atomic<bool> cancel{false};
};

struct CatalogLoadJob {
  HDXDoc* document = nullptr;
  std::wstring path;  // the inflated (uncompressed) file, or the document file as saved
  // Non-zero: `path` is the document file as saved and its zlib stream
  // starts here; the body is inflated while it is read.
  uint64_t bodyOffset = 0;
  fqx::MessageBridge* bridge = nullptr;
  fqx::MessageTargetId target = 0;
  ThumbChunkSink* thumbs = nullptr;  // told where "thmb" lies; may be null
  std::atomic<bool> cancel{false};   // as in CatalogSaveJob
};

}  // namespace hdx
