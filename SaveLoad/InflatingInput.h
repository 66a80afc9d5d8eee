// A document file as saved, read in its uncompressed form without an
// inflated copy on disk: the bytes before the body as they are, then the
// zlib stream behind them inflated by a helper thread a few blocks ahead of
// the reader. The bytes read are those fqx::InflateFile would write.
//
// Read on one thread. Memory stays a few blocks whatever the file's size:
// the helper waits while the reader is behind. Destroying the input stops
// and joins the helper.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "SaveLoad/BytePipe.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace hdx {

class InflatingInput : public fqx::FqxObjectRoot<InflatingInput, fqx::FqxXInputStream> {
 public:
  static constexpr size_t kBlockSize = size_t{256} << 10;
  static constexpr size_t kBlocks = 8;

  InflatingInput();
  ~InflatingInput();
  InflatingInput(const InflatingInput&) = delete;
  InflatingInput& operator=(const InflatingInput&) = delete;

  // Opens `path` and starts inflating the stream at `bodyOffset`; false
  // when the file did not open. Throws std::bad_alloc when the helper
  // could not start, and what stopped it before the file was open.
  bool Open(const std::wstring& path, uint64_t bodyOffset);

  const char* GetClassId() const override { return fqx::kClassIdNone; }
  // The end, or a failure: a stream that is corrupt or cut short, or a
  // file that could not be read.
  int32_t GetState() override;
  // Unknown until the stream ends: 0.
  uint64_t GetAvailable() override { return 0; }
  // Throws what the helper could not go on for (std::bad_alloc), once the
  // bytes it inflated before have been read.
  uint32_t Read(void* buffer, uint32_t count) override;

  // Percent of the file the helper has inflated so far.
  int Percent() const;
  // What the helper's inflation ended with (fqx::kInflate*); meaningful
  // once Read has reported the end or a failure.
  int Result() const;

 private:
  void Run(std::wstring path, uint64_t bodyOffset);

  BytePipe m_pipe{kBlockSize, kBlocks};
  mutable std::mutex m_lock;
  std::condition_variable m_opening;
  bool m_opened = false;  // guarded by m_lock
  bool m_ended = false;   // guarded by m_lock
  std::atomic<int> m_result{0};
  std::atomic<uint64_t> m_fileSize{0};
  std::atomic<uint64_t> m_fileRead{0};
  bool m_openFailed = false;
  std::exception_ptr m_failure;  // set by the helper before the pipe closes
  std::thread m_helper;
};

}  // namespace hdx
