#include "SaveLoad/CompressCatalog.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>

#include "Main/LibraryLog.h"
#include "SaveLoad/BytePipe.h"
#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/CatalogFileWorker.h"
#include "SaveLoad/ParallelDeflate.h"
#include "SaveLoad/PresizedCatalogOutput.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_file.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/posix_file.h"

using fqx::ProgressMessage;

namespace hdx {
namespace {

namespace L = layout;

constexpr uint32_t kCopyBlock = 4096;
constexpr uint32_t kDeflateBlock = 8192;

class Compressor {
 public:
  Compressor(fqx::FqxXInputStream* in, uint64_t size, fqx::FqxXOutputStream* out, fqx::MessageBridge* bridge,
             fqx::MessageTargetId target, unsigned threads, const std::atomic<bool>* cancel)
      : m_in(in), m_size(size), m_out(out), m_bridge(bridge), m_target(target), m_threads(threads), m_cancel(cancel) {}

  CatalogFileStatus Run() {
    uint8_t header[L::kFileHeaderSize];
    if (!ReadFull(header, sizeof header) || !Write(header, sizeof header)) return m_status;
    if (!CopyLeadingChunks()) return m_status;
    Deflate();
    return m_status;
  }

 private:
  bool CancelRequested() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

  // Stops the job when it was cancelled; checked once per block.
  bool Cancelled() { return CancelRequested() && !Fail(CatalogFileCode::Cancelled, nullptr); }

  bool Fail(CatalogFileCode code, const wchar_t* line) {
    // After a cancel the writer feeding the input stops too, and the input
    // ending early is no fault to report.
    if (CancelRequested()) code = CatalogFileCode::Cancelled;
    if (code != CatalogFileCode::Cancelled) LibraryLogLine(LOG_CHANNEL_ERROR, line);
    if (m_status.ok()) {
      m_status.code = code;
      if (code != CatalogFileCode::Cancelled) m_status.line = line;
      m_status.offset = m_consumed;
    }
    return false;
  }

  // Exactly `count` bytes, or a failure: the input ending early is as much
  // an error as a failed read, the body would be cut short silently.
  bool ReadFull(uint8_t* buffer, size_t count) {
    const size_t n = ReadUpTo(buffer, count);
    if (n == count) return true;
    return Fail(CatalogFileCode::ReadFailed, L"Compress> Read input file failed.");
  }

  size_t ReadUpTo(uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
      const uint32_t n = m_in->Read(buffer + done, static_cast<uint32_t>(count - done));
      if (n == 0) break;
      done += n;
    }
    m_consumed += done;
    return done;
  }

  bool InputBroken() { return (m_in->GetState() & (fqx::kIOStateFailed | fqx::kIOStateBad)) != 0; }

  bool Write(const void* data, size_t count) {
    if (m_out->Write(data, static_cast<uint32_t>(count)) == count) return true;
    return Fail(CatalogFileCode::WriteFailed, L"Compress> Write output file failed.");
  }

  bool CopyLeadingChunks() {
    for (;;) {
      const size_t n = ReadUpTo(m_pending, L::kChunkHeaderSize);
      m_pendingSize = n;
      if (n < L::kChunkHeaderSize) return !InputBroken() || Fail(CatalogFileCode::ReadFailed, L"Compress> Read input file failed.");
      L::ChunkHeader h;
      const L::LeadingChunk kind = L::ClassifyLeadingChunk(m_pending, m_consumed - n, m_size, &h);
      if (kind == L::LeadingChunk::kBody) return true;  // the body starts here
      // The copy must neither go backwards nor past the input.
      if (kind == L::LeadingChunk::kBroken) return Fail(CatalogFileCode::BadChunk, L"Compress> Illegal leading chunk.");
      const uint32_t total = h.total;
      m_pendingSize = 0;
      if (!Write(m_pending, L::kChunkHeaderSize)) return false;
      uint8_t block[kCopyBlock];
      for (uint64_t left = total - L::kChunkHeaderSize; left > 0;) {
        if (Cancelled()) return false;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kCopyBlock));
        if (!ReadFull(block, n) || !Write(block, n)) return false;
        left -= n;
      }
    }
  }

  void Progress() {
    if (m_bridge && m_size)
      m_bridge->Send(m_target, ProgressMessage::WM_APP_PROGRESS_TOTAL,
                     static_cast<fqx::MsgWParam>(m_consumed * 100 / m_size));
  }

  void Deflate() {
    ParallelDeflate deflater(Z_DEFAULT_COMPRESSION, m_threads,
                             [this](const uint8_t* data, size_t size) { return Write(data, size); });
    std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[kDeflateBlock]);
    if (!in) {
      Fail(CatalogFileCode::NoMemory, L"Compress> Bad alloc.");
      return;
    }
    // The header bytes read while looking for leading chunks open the body.
    std::memcpy(in.get(), m_pending, m_pendingSize);
    size_t filled = m_pendingSize;
    for (;;) {
      if (Cancelled()) return;
      filled += ReadUpTo(in.get() + filled, kDeflateBlock - filled);
      const bool last = filled < kDeflateBlock;
      if (last && (InputBroken() || m_consumed != m_size)) {
        Fail(CatalogFileCode::ReadFailed, L"Compress> Read input file failed.");
        return;
      }
      // The deflater holds a few blocks at most, so the percent read is
      // the percent compressed but for those.
      Progress();
      if (!deflater.Write(in.get(), filled) || (last && !deflater.Finish())) break;
      if (last) return;
      filled = 0;
    }
    if (deflater.Error() == ParallelDeflate::Result::kNoMemory)
      Fail(CatalogFileCode::NoMemory, L"Compress> Bad alloc.");
    else if (deflater.Error() == ParallelDeflate::Result::kDeflateFailed)
      Fail(CatalogFileCode::WriteFailed, L"deflate failed.");
  }

  fqx::FqxXInputStream* m_in;
  const uint64_t m_size;
  fqx::FqxXOutputStream* m_out;
  fqx::MessageBridge* m_bridge;
  fqx::MessageTargetId m_target;
  const unsigned m_threads;
  const std::atomic<bool>* m_cancel;
  uint64_t m_consumed = 0;
  uint8_t m_pending[L::kChunkHeaderSize] = {};
  size_t m_pendingSize = 0;
  CatalogFileStatus m_status;
};

// The temporary file SaveFileAtomically hands over, as a library stream.
class PosixOutputStream : public fqx::FqxObjectRoot<PosixOutputStream, fqx::FqxXOutputStream> {
 public:
  explicit PosixOutputStream(platform::PosixFile& file) : m_file(file) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override { return m_failed ? fqx::kIOStateFailed : fqx::kIOStateGood; }
  uint32_t Write(const void* data, uint32_t count) override {
    if (m_failed) return 0;
    size_t written = 0;
    if (m_file.Write(data, count, &written) < 0) m_failed = true;
    return static_cast<uint32_t>(written);
  }
  void Flush() override {}

 private:
  platform::PosixFile& m_file;
  bool m_failed = false;
};

}  // namespace

CatalogFileStatus CompressCatalogStream(fqx::FqxXInputStream* in, uint64_t size, fqx::FqxXOutputStream* out,
                                        fqx::MessageBridge* bridge, fqx::MessageTargetId target, unsigned threads,
                                        const std::atomic<bool>* cancel) {
  return Compressor(in, size, out, bridge, target, threads, cancel).Run();
}

}  // namespace hdx

CCompressThread::~CCompressThread() { StopAndWait(); }

uint32_t CCompressThread::Run() {
  using hdx::CatalogFileCode;
  m_status = hdx::CatalogFileStatus();
  auto fail = [this](CatalogFileCode code, const wchar_t* line) {
    m_status.code = code;
    m_status.line = line;
    hdx::LibraryLogLine(LOG_CHANNEL_ERROR, line);
  };
  // Compresses `size` bytes of `input` into the target, replaced whole.
  auto compress = [&](fqx::FqxXInputStream* input, uint64_t size, const std::function<bool()>& beforeRename) {
    bool opened = false;
    const bool saved = platform::SaveFileAtomically(m_job.targetPath, [&](platform::PosixFile& file) {
      opened = true;
      hdx::PosixOutputStream out(file);
      m_status = hdx::CompressCatalogStream(input, size, &out, m_job.bridge, m_job.target, 0, &m_job.cancel);
      // The last moment a cancel can keep the previous file: before the
      // rename.
      if (m_status.ok() && m_job.cancel.load()) m_status.code = hdx::CatalogFileCode::Cancelled;
      return m_status.ok() && (!beforeRename || beforeRename());
    });
    const int error = saved ? 0 : errno;
    if (!opened) {
      fail(CatalogFileCode::OpenFailed, L"Compress> Could not open output file.");
    } else if (m_status.ok() && !saved) {
      fail(CatalogFileCode::WriteFailed, L"Compress> Could not save output file.");
    }
    if (!m_status.ok()) m_status.error = error;
  };
  try {
    if (m_job.tempPath.empty()) {
      if (!m_job.document || !m_job.sizes) {
        fail(CatalogFileCode::OpenFailed, L"Compress> Could not open input file.");
      } else {
        CompressWrittenDocument(compress);
      }
    } else {
      fqx::FqxPtr<fqx::FqxFile> input = fqx::FqxAdopt(fqx::CreateFqxFile(FQX_HERE));
      if (input) input->Open(m_job.tempPath.c_str());
      if (!input || !input->IsOpen()) {
        fail(CatalogFileCode::OpenFailed, L"Compress> Could not open input file.");
      } else {
        compress(static_cast<fqx::FqxXInputStream*>(input.get()), input->GetAvailable(), nullptr);
      }
    }
  } catch (const std::bad_alloc&) {
    fail(CatalogFileCode::NoMemory, L"Compress> Bad alloc.");
  }
  hdx::PostWorkerEnd(m_job.bridge, m_job.target, m_status);
  return 0;
}

void CCompressThread::CompressWrittenDocument(const Compress& compress) {
  // The writer runs on a thread of its own, a few blocks ahead of the
  // compression; the sizes it measured before put every header in place.
  const hdx::CatalogSizes& sizes = *m_job.sizes;
  hdx::BytePipe pipe(size_t{1} << 20, 4);
  hdx::CatalogFileStatus written;
  std::exception_ptr escaped;  // what the writer let out, other than running out
  bool whole = false;          // the writer wrote all it measured, no more
  std::thread writer;
  try {
    writer = std::thread([&] {
      // Nothing may leave this thread: what is thrown is told to the
      // compression as a failed writer.
      try {
        hdx::PresizedCatalogOutput out(sizes, [&](const void* data, size_t count) { return pipe.Write(data, count); });
        hdx::CatalogWriter catalogWriter(*m_job.document, out);
        catalogWriter.SetThumbSource(m_job.thumbs);
        catalogWriter.SetCancel(&m_job.cancel);
        written = catalogWriter.Write();
        whole = written.ok() && out.Size() == sizes.size;
        pipe.Close(whole);
      } catch (const std::bad_alloc&) {
        written.code = hdx::CatalogFileCode::NoMemory;
        pipe.Close(false);
        // The line needs memory too; without it the code says enough.
        try {
          written.line = L"WriteCatalog> Bad alloc.";
          hdx::LibraryLogLine(LOG_CHANNEL_ERROR, written.line);
        } catch (const std::bad_alloc&) {
        }
      } catch (...) {
        escaped = std::current_exception();
        written.code = hdx::CatalogFileCode::WriteFailed;
        pipe.Close(false);
      }
    });
  } catch (const std::exception&) {  // no thread, or no memory for one
    m_status.code = hdx::CatalogFileCode::NoMemory;
    m_status.line = L"Compress> Bad alloc.";
    hdx::LibraryLogLine(LOG_CHANNEL_ERROR, m_status.line);
    return;
  }
  {
    // The writer is stopped and joined on every way out, an exception too.
    struct Joiner {
      hdx::BytePipe& pipe;
      std::thread& thread;
      ~Joiner() {
        pipe.Abandon();
        if (thread.joinable()) thread.join();
      }
    } joiner{pipe, writer};
    hdx::BytePipeInput input(pipe, sizes.size);
    // The writer can still fail after its last byte went out: its answer
    // is waited for before the file is replaced.
    compress(&input, sizes.size, [&] {
      pipe.Abandon();  // a writer with more to say than it measured fails
      writer.join();
      if (whole && !escaped) return true;
      if (!written.ok()) m_status = written;
      return false;
    });
  }
  if (escaped) std::rethrow_exception(escaped);
  // A writer that failed on its own says more than the compression's short
  // input; one that failed because the compression stopped says less.
  if (!written.ok() && (m_status.ok() || m_status.code == hdx::CatalogFileCode::ReadFailed)) m_status = written;
}

uint32_t CCompressThread::OnRunFailed(const fqx::FqxRunFailure& failure) {
  m_status = hdx::EscapedStatus(failure, hdx::CatalogFileCode::WriteFailed, L"Compress> ");
  hdx::PostWorkerEnd(m_job.bridge, m_job.target, m_status);
  return kRunFailed;
}
