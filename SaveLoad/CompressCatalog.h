// The document file as saved: the uncompressed form's header and leading
// "pass" and "thmb" chunks as they are (so the thumbnail store can be read
// in place), then everything behind them as one zlib stream (RFC 1950).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "SaveLoad/CatalogFileStatus.h"
#include "libfqx/io/fqx_stream.h"
#include "libfqx/thread/fqx_mfc_thread.h"
#include "libfqx/thread/fqx_message_bridge.h"

namespace hdx {

struct CatalogSaveJob;

// Writes the document file for the uncompressed document read from `in`,
// which holds `size` bytes. Every read and write is checked: an input that
// fails or ends early, or an output that takes fewer bytes, fails the
// whole job. Percent of the input consumed is sent to `target` per block.
// The body is deflated on `threads` threads (0: one per usable core); the
// file is the same whatever their number. Once `*cancel` is set (any
// thread) the job stops at the next block with CatalogFileCode::Cancelled
// and logs nothing.
CatalogFileStatus CompressCatalogStream(fqx::FqxXInputStream* in, uint64_t size, fqx::FqxXOutputStream* out,
                                        fqx::MessageBridge* bridge = nullptr, fqx::MessageTargetId target = 0,
                                        unsigned threads = 0, const std::atomic<bool>* cancel = nullptr);

}  // namespace hdx

// Compresses the job's temporary file into its target path, then posts
// WM_APP_WORKER_DONE or WM_APP_WORKER_FAILED. A job without a temporary
// file has the document written again straight into the compression, with
// the sizes the writer measured. The target is replaced only
// when the whole file was written: it is written under another name in the
// same folder, synced and renamed over the target, so a failed save leaves
// the previous file as it was.
class CCompressThread : public fqx::FqxMfcThread {
 public:
  explicit CCompressThread(hdx::CatalogSaveJob& job) : m_job(job) {}
  ~CCompressThread() override;
  uint32_t Run() override;

  const hdx::CatalogFileStatus& Status() const { return m_status; }

 protected:
  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

 private:
  // `compress` calls its last argument before the file is replaced: false
  // keeps the previous file.
  using Compress = std::function<void(fqx::FqxXInputStream*, uint64_t, const std::function<bool()>&)>;
  void CompressWrittenDocument(const Compress& compress);

  hdx::CatalogSaveJob& m_job;
  hdx::CatalogFileStatus m_status;
};
