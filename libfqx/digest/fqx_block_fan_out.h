// One reader, several consumers: the blocks of a file the caller reads are
// handed to consumers that each run on a helper thread of their own, so
// several digests of one large file are computed side by side from a
// single read of it. Every consumer sees every block, in order.
//
// Used by one thread (the reader); the consumers run on the helpers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fqx::digest_detail {

class BlockFanOut {
 public:
  using Consumer = std::function<void(const unsigned char* data, size_t size)>;

  // Starts one helper thread per consumer. `blockSize` bytes per block;
  // `blocks` blocks in flight, so the reader runs ahead of the helpers.
  BlockFanOut(std::vector<Consumer> consumers, size_t blockSize, size_t blocks = 4);
  // Stops the helpers (blocks not yet consumed are dropped) and joins them.
  ~BlockFanOut();
  BlockFanOut(const BlockFanOut&) = delete;
  BlockFanOut& operator=(const BlockFanOut&) = delete;

  // False when a helper thread could not be started; nothing may be
  // published then.
  bool Started() const { return m_started; }
  size_t BlockSize() const { return m_blockSize; }
  // The block to read into next; waits until every helper is done with it.
  // Acquire and Drain throw what a consumer threw (std::bad_alloc), once.
  unsigned char* Acquire();
  // Hands the acquired block, filled with `size` bytes, to every helper.
  void Publish(size_t size);
  // Waits until every helper has consumed every block published.
  void Drain();

 private:
  void Helper(size_t index);
  uint64_t SlowestLocked() const;
  void Stop();
  void ThrowFailure();  // with m_lock held

  std::vector<Consumer> m_consumers;
  size_t m_blockSize;
  std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
  std::vector<size_t> m_sizes;    // guarded by m_lock
  std::mutex m_lock;
  std::condition_variable m_changed;
  uint64_t m_published = 0;       // guarded by m_lock
  std::vector<uint64_t> m_done;   // per helper; guarded by m_lock
  bool m_stop = false;            // guarded by m_lock
  std::exception_ptr m_failure;   // a consumer's first; guarded by m_lock
  std::vector<std::thread> m_threads;
  bool m_started = false;
};

}  // namespace fqx::digest_detail
