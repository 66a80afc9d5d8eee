// Bytes handed from one thread to another through a few blocks: the writer
// waits while the reader is behind, so memory stays bounded whatever the
// amount that passes. One writer thread and one reader thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace hdx {

class BytePipe {
 public:
  BytePipe(size_t blockSize, size_t blocks);
  BytePipe(const BytePipe&) = delete;
  BytePipe& operator=(const BytePipe&) = delete;

  // The writer's side. False once the reader has abandoned the pipe.
  bool Write(const void* data, size_t size);
  // Hands over what is gathered and ends the bytes: the reader then sees
  // the end, or a failure when `ok` is false. Never throws.
  void Close(bool ok);

  // The reader's side. Up to `size` bytes; fewer only at the end (or a
  // failure, which Failed then tells).
  size_t Read(void* out, size_t size);
  bool Ended() const { return m_readEnded; }
  bool Failed() const { return m_readFailed; }
  // The reader stops: a waiting or later Write fails.
  void Abandon();

 private:
  bool HandOver();
  bool NextBlock();

  const size_t m_blockSize;
  const size_t m_blocks;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<std::vector<uint8_t>> m_ready;  // guarded by m_lock
  bool m_closed = false;                     // guarded by m_lock
  bool m_closedOk = false;                   // guarded by m_lock
  bool m_abandoned = false;                  // guarded by m_lock

  std::vector<uint8_t> m_gathering;  // the writer's
  std::vector<uint8_t> m_current;    // the reader's
  size_t m_taken = 0;
  bool m_readEnded = false;
  bool m_readFailed = false;
};

// The reader's side of a pipe as a library stream, which must not outlive
// the pipe. Its size is what the caller says (0: unknown).
class BytePipeInput : public fqx::FqxObjectRoot<BytePipeInput, fqx::FqxXInputStream> {
 public:
  explicit BytePipeInput(BytePipe& pipe, uint64_t size = 0) : m_pipe(pipe), m_left(size) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override;
  uint64_t GetAvailable() override { return m_left; }
  uint32_t Read(void* buffer, uint32_t count) override;

 private:
  BytePipe& m_pipe;
  uint64_t m_left;
};

// The writer's side as a library stream; Flush hands over the partial
// block. Must not outlive the pipe.
class BytePipeOutput : public fqx::FqxObjectRoot<BytePipeOutput, fqx::FqxXOutputStream> {
 public:
  explicit BytePipeOutput(BytePipe& pipe) : m_pipe(pipe) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override { return m_failed ? fqx::kIOStateFailed : fqx::kIOStateGood; }
  uint32_t Write(const void* data, uint32_t count) override;
  void Flush() override {}

 private:
  BytePipe& m_pipe;
  bool m_failed = false;
};

}  // namespace hdx
