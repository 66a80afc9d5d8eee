// One zlib stream (RFC 1950) deflated on several threads.
//
// The input is cut into blocks that are deflated side by side. Each block is
// primed with the 32 KiB of input before it, so matches reach back across
// the cut as in one pass, and ends with a sync flush that leaves the bit
// stream on a byte boundary (the last block ends the stream instead); the
// blocks' Adler-32 sums are combined into the stream's. Any inflater reads
// the result as one ordinary stream; its size stays within a fraction of a
// percent of a one-thread deflate at the same level.
//
// Used by one thread: the output reaches the sink in order on the thread
// that calls Write and Finish. Blocks in flight are bounded (two per
// thread), so memory stays a few blocks whatever the input's size.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hdx {

class ParallelDeflate {
 public:
  // Takes `size` bytes of output; false stops the work (a failed write).
  using Sink = std::function<bool(const uint8_t* data, size_t size)>;

  // kNoMemory: a block's memory, or zlib's, could not be had.
  enum class Result { kOk, kSinkFailed, kDeflateFailed, kNoMemory };

  static constexpr size_t kDefaultBlockSize = size_t{128} << 10;

  // `level` as deflateInit takes it (Z_DEFAULT_COMPRESSION is 6). `threads`
  // 0 means one per usable core; 1 deflates on the calling thread alone.
  // Blocks smaller than 64 KiB are made 64 KiB.
  ParallelDeflate(int level, unsigned threads, Sink sink, size_t blockSize = kDefaultBlockSize);
  // Stops the helpers (blocks not yet written are dropped) and joins them.
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // False once anything failed; nothing more is written then.
  bool Write(const void* data, size_t size);
  // Deflates what is left, ends the stream and writes the checksum. Once.
  bool Finish();
  Result Error() const { return m_error; }
  unsigned Threads() const { return m_threads; }

 private:
  struct Job;
  struct Stream;

  // The job being filled, set up on first use: its dictionary copied from
  // the job before it once the ring has room.
  Job* Current();
  void Submit(bool last);
  // Waits for the oldest job in flight and writes it to the sink.
  void WriteOldest();
  void Helper();
  void Deflate(Job& job, Stream& stream);
  Result DeflateBlock(Job& job, Stream& stream);
  bool Put(const uint8_t* data, size_t size);

  const int m_level;
  unsigned m_threads;
  Sink m_sink;
  const size_t m_blockSize;
  std::vector<std::unique_ptr<Job>> m_jobs;  // a ring; job n lives in slot n % size
  uint64_t m_filling = 0;                    // the job being filled
  uint64_t m_written = 0;                    // the next job to write out
  Job* m_current = nullptr;
  std::unique_ptr<Stream> m_own;  // the calling thread's, without helpers
  uint32_t m_adler = 1;
  bool m_headerWritten = false;
  bool m_finished = false;
  Result m_error = Result::kOk;

  std::mutex m_lock;
  std::condition_variable m_queued;  // helpers wait for work
  std::condition_variable m_done;    // the caller waits for a job
  std::deque<Job*> m_queue;          // guarded by m_lock
  bool m_stop = false;               // guarded by m_lock
  std::vector<std::thread> m_helpers;
};

}  // namespace hdx
