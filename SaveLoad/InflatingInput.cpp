#include "SaveLoad/InflatingInput.h"

#include <fcntl.h>

#include <exception>
#include <new>
#include <system_error>

#include "SaveLoad/DocumentFileService.h"
#include "libfqx/io/fqx_file.h"
#include "libfqx/support/zlib/fqx_zlib.h"

namespace hdx {
namespace {

// The file as the inflation reads it, with the bytes taken counted for the
// percent.
class CountingInput : public fqx::FqxObjectRoot<CountingInput, fqx::FqxXInputStream> {
 public:
  CountingInput(fqx::FqxXInputStream* in, std::atomic<uint64_t>& count) : m_in(in), m_count(count) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override { return m_in->GetState(); }
  uint64_t GetAvailable() override { return m_in->GetAvailable(); }
  uint32_t Read(void* buffer, uint32_t count) override {
    const uint32_t n = m_in->Read(buffer, count);
    m_count.fetch_add(n, std::memory_order_relaxed);
    return n;
  }

 private:
  fqx::FqxXInputStream* m_in;
  std::atomic<uint64_t>& m_count;
};

}  // namespace

InflatingInput::InflatingInput() = default;

InflatingInput::~InflatingInput() {
  m_pipe.Abandon();
  if (m_helper.joinable()) m_helper.join();
}

bool InflatingInput::Open(const std::wstring& path, uint64_t bodyOffset) {
  if (m_helper.joinable()) return false;
  try {
    m_helper = std::thread(&InflatingInput::Run, this, path, bodyOffset);
  } catch (const std::system_error&) {
    // No room for the helper's stack: memory ran out, as where a worker
    // cannot start.
    m_openFailed = true;
    throw std::bad_alloc();
  }
  // The helper tells at once whether the file opened.
  std::unique_lock<std::mutex> hold(m_lock);
  m_opening.wait(hold, [&] { return m_opened || m_ended; });
  m_openFailed = !m_opened;
  if (m_openFailed && m_failure) std::rethrow_exception(m_failure);
  return m_opened;
}

void InflatingInput::Run(std::wstring path, uint64_t bodyOffset) {
  int result = fqx::kInflateNoSource;
  // Nothing may leave this thread: what is thrown (running out of memory)
  // fails the bytes and is thrown again to the reader.
  try {
    fqx::FqxPtr<fqx::FqxFile> file = OpenDocumentStream(path);
    if (file) {
      posix_fadvise(file->Native().fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
      m_fileSize = file->GetAvailable();
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_opened = true;
      }
      m_opening.notify_all();
      CountingInput in(static_cast<fqx::FqxXInputStream*>(file.get()), m_fileRead);
      BytePipeOutput out(m_pipe);
      // Nothing lands on a disk, so there is no room to keep free: what
      // the reader keeps, its own checks bound.
      result = fqx::InflateStream(&in, &out, static_cast<int64_t>(bodyOffset), UINT64_MAX);
    }
  } catch (...) {
    m_failure = std::current_exception();
    result = fqx::kInflateZlibFailed;
  }
  m_result = result;
  m_pipe.Close(result == fqx::kInflateDone);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_ended = true;
  }
  m_opening.notify_all();
}

int32_t InflatingInput::GetState() {
  if (m_openFailed) return fqx::kIOStateBad;
  if (m_pipe.Failed()) return fqx::kIOStateFailed;
  return m_pipe.Ended() ? fqx::kIOStateEnd : fqx::kIOStateGood;
}

uint32_t InflatingInput::Read(void* buffer, uint32_t count) {
  if (m_openFailed) return 0;
  const size_t n = m_pipe.Read(buffer, count);
  // The pipe is closed once the helper has stored its failure.
  if (n < count && m_pipe.Failed() && m_failure) std::rethrow_exception(m_failure);
  return static_cast<uint32_t>(n);
}

int InflatingInput::Percent() const {
  const uint64_t size = m_fileSize.load();
  return size ? static_cast<int>(m_fileRead.load(std::memory_order_relaxed) * 100 / size) : 0;
}

int InflatingInput::Result() const { return m_result.load(); }

}  // namespace hdx
