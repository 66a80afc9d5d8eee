#include "libfqx/digest/fqx_block_fan_out.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace fqx::digest_detail {

BlockFanOut::BlockFanOut(std::vector<Consumer> consumers, size_t blockSize, size_t blocks)
    : m_consumers(std::move(consumers)),
      m_blockSize(blockSize),
      m_sizes(std::max<size_t>(blocks, 2)),
      m_done(m_consumers.size(), 0) {
  for (size_t i = 0; i < m_sizes.size(); ++i)
    m_blocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockSize));
  // Room first: a vector that failed to grow with threads running in it
  // would end the process.
  m_threads.reserve(m_consumers.size());
  try {
    for (size_t i = 0; i < m_consumers.size(); ++i) m_threads.emplace_back(&BlockFanOut::Helper, this, i);
    m_started = true;
  } catch (const std::system_error&) {
    m_started = false;
  } catch (...) {  // no memory for a thread: the helpers started are joined
    Stop();
    throw;
  }
}

BlockFanOut::~BlockFanOut() { Stop(); }

void BlockFanOut::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
  }
  m_changed.notify_all();
  for (std::thread& thread : m_threads) thread.join();
  m_threads.clear();
}

void BlockFanOut::ThrowFailure() {
  if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

uint64_t BlockFanOut::SlowestLocked() const {
  return m_done.empty() ? m_published : *std::min_element(m_done.begin(), m_done.end());
}

unsigned char* BlockFanOut::Acquire() {
  std::unique_lock<std::mutex> hold(m_lock);
  // The block m_published reuses last held block m_published - blocks.
  m_changed.wait(hold, [&] { return m_published - SlowestLocked() < m_blocks.size(); });
  ThrowFailure();
  return m_blocks[m_published % m_blocks.size()].get();
}

void BlockFanOut::Publish(size_t size) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_sizes[m_published % m_blocks.size()] = size;
    ++m_published;
  }
  m_changed.notify_all();
}

void BlockFanOut::Drain() {
  std::unique_lock<std::mutex> hold(m_lock);
  m_changed.wait(hold, [&] { return SlowestLocked() == m_published; });
  ThrowFailure();
}

void BlockFanOut::Helper(size_t index) {
  uint64_t next = 0;
  bool failed = false;
  for (;;) {
    const unsigned char* data = nullptr;
    size_t size = 0;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      m_changed.wait(hold, [&] { return m_stop || next < m_published; });
      if (m_stop) return;
      data = m_blocks[next % m_blocks.size()].get();
      size = m_sizes[next % m_blocks.size()];
    }
    // A consumer that threw sees no more blocks, but its helper still
    // passes them, so the reader never waits for it.
    std::exception_ptr failure;
    if (!failed) {
      try {
        m_consumers[index](data, size);
      } catch (...) {
        failure = std::current_exception();
        failed = true;
      }
    }
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_done[index] = ++next;
      if (failure && !m_failure) m_failure = failure;
    }
    m_changed.notify_all();
  }
}

}  // namespace fqx::digest_detail
