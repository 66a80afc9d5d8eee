#include "Compare/CompareDigestPrefetch.h"

#include <exception>
#include <utility>

#include "Compare/CompareFileWork.h"
#include "Compare/CompareFilesThread.h"
#include "Compare/CompareItemIndex.h"

namespace hdx {

CompareDigestPrefetch::CompareDigestPrefetch(const std::vector<CompareFileNode*>& files,
                                             const CompareItemIndex& index, const CompareDigestSource& source,
                                             const std::atomic<bool>* cancel, unsigned threads, size_t window)
    : m_files(files), m_index(index), m_source(source), m_cancel(cancel), m_slots(window ? window : 1) {
  const unsigned count = threads ? threads : 1;
  // Room first: a vector that failed to grow with threads running in it
  // would end the process.
  m_threads.reserve(count);
  try {
    for (unsigned i = 0; i < count; ++i) m_threads.emplace_back([this] { Helper(); });
  } catch (...) {
    // Fewer helpers only read slower; with none Take reads each file.
  }
}

CompareDigestPrefetch::~CompareDigestPrefetch() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
  }
  m_changed.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

void CompareDigestPrefetch::Helper() {
  std::vector<CompareCandidate> candidates;
  for (;;) {
    size_t i;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      // A slot is free again once the matching took the file before it.
      m_changed.wait(hold, [&] {
        return m_stop || m_claimed == m_files.size() || m_claimed < m_taken + m_slots.size();
      });
      if (m_stop || m_claimed == m_files.size()) return;
      i = m_claimed++;
    }
    Read read;
    // Nothing may leave this thread: what the read throws (running out of
    // memory) goes to the matching with the file.
    std::exception_ptr failure;
    try {
      if (!Cancelled()) read = ReadFile(i, &candidates);
    } catch (...) {
      failure = std::current_exception();
      read = Read();
    }
    {
      std::lock_guard<std::mutex> hold(m_lock);
      Slot& slot = m_slots[i % m_slots.size()];
      slot.file = i;
      slot.done = true;
      slot.read = std::move(read);
      slot.failure = failure;
    }
    m_changed.notify_all();
  }
}

bool CompareDigestPrefetch::Cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

CompareDigestPrefetch::Read CompareDigestPrefetch::ReadFile(size_t i, std::vector<CompareCandidate>* candidates) const {
  Read read;
  const CompareFileNode& node = *m_files[i];
  read.which = m_index.Candidates(node.m_findData.size, node.m_findData.name, candidates);
  if (read.which) read.ok = m_source.Read(node.m_path, read.which, &read.digests, m_cancel);
  return read;
}

bool CompareDigestPrefetch::Take(size_t i, Read* out) {
  if (m_threads.empty()) {
    if (Cancelled()) return false;
    *out = ReadFile(i, &m_candidates);
    return true;
  }
  std::unique_lock<std::mutex> hold(m_lock);
  Slot& slot = m_slots[i % m_slots.size()];
  m_changed.wait(hold, [&] { return (slot.done && slot.file == i) || Cancelled(); });
  if (!(slot.done && slot.file == i)) return false;
  *out = std::move(slot.read);
  const std::exception_ptr failure = std::exchange(slot.failure, nullptr);
  slot.done = false;
  m_taken = i + 1;
  hold.unlock();
  m_changed.notify_all();
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace hdx
