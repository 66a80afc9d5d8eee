/*
 * Passes bytes from a writing thread to a reading thread in blocks. Write fills m_gathering and
 * hands each full block to the m_ready queue, waiting while m_blocks blocks are queued. The reader
 * takes one block at a time into m_current. Close flushes a partial block and records success or
 * failure. Abandon empties the queue and makes any waiting or later hand-over fail.
 */
#include "SaveLoad/BytePipe.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace hdx {

BytePipe::BytePipe(size_t blockSize, size_t blocks)
    : m_blockSize(std::max<size_t>(blockSize, 1)), m_blocks(std::max<size_t>(blocks, 1)) {}

bool BytePipe::HandOver() {
  {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [&] { return m_abandoned || m_ready.size() < m_blocks; });
    if (m_abandoned) return false;
    m_ready.push_back(std::move(m_gathering));
  }
  m_changed.notify_all();
  // The moved-from vector is replaced, so the next block starts empty and reserves again.
  m_gathering = std::vector<uint8_t>();
  return true;
}

bool BytePipe::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    if (m_gathering.capacity() < m_blockSize) m_gathering.reserve(m_blockSize);
    // With a block size of 4, writing 10 bytes hands over two blocks and keeps 2 bytes gathered
    // until more come or Close runs.
    const size_t n = std::min(size, m_blockSize - m_gathering.size());
    m_gathering.insert(m_gathering.end(), bytes, bytes + n);
    bytes += n;
    size -= n;
    if (m_gathering.size() == m_blockSize && !HandOver()) return false;
  }
  return true;
}

void BytePipe::Close(bool ok) {
  // What came before a failure is read before it, as from a file. Should
  // there be no memory to hand it over, the bytes end in a failure.
  try {
    if (!m_gathering.empty()) HandOver();
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closed = true;
    m_closedOk = ok;
  }
  m_changed.notify_all();
}

void BytePipe::Abandon() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_abandoned = true;
    m_ready.clear();
  }
  m_changed.notify_all();
}

bool BytePipe::NextBlock() {
  if (m_readEnded || m_readFailed) return false;
  {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [&] { return !m_ready.empty() || m_closed || m_abandoned; });
    if (m_ready.empty()) {
      // An empty queue after a successful close is the end; after a failed close or Abandon it is
      // a failure. Either state stays once set.
      if (m_closedOk && !m_abandoned) {
        m_readEnded = true;
      } else {
        m_readFailed = true;
      }
      return false;
    }
    m_current = std::move(m_ready.front());
    m_ready.pop_front();
  }
  m_changed.notify_all();
  m_taken = 0;
  return true;
}

size_t BytePipe::Read(void* out, size_t size) {
  auto* bytes = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < size) {
    // Fewer bytes than asked come back only at the end or on failure.
    if (m_taken == m_current.size() && !NextBlock()) break;
    const size_t n = std::min(size - done, m_current.size() - m_taken);
    std::memcpy(bytes + done, m_current.data() + m_taken, n);
    m_taken += n;
    done += n;
  }
  return done;
}

int32_t BytePipeInput::GetState() {
  if (m_pipe.Failed()) return fqx::kIOStateFailed;
  return m_pipe.Ended() ? fqx::kIOStateEnd : fqx::kIOStateGood;
}

uint32_t BytePipeInput::Read(void* buffer, uint32_t count) {
  const size_t n = m_pipe.Read(buffer, count);
  m_left -= std::min<uint64_t>(m_left, n);
  return static_cast<uint32_t>(n);
}

uint32_t BytePipeOutput::Write(const void* data, uint32_t count) {
  // Once a write fails, every later write reports 0 bytes.
  if (m_failed || !m_pipe.Write(data, count)) m_failed = true;
  return m_failed ? 0 : count;
}

}  // namespace hdx
