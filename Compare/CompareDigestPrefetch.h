// Reads the digests of the files a comparison is about to match, on a few
// threads of its own, ahead of the matching: each file once, with the
// digests its candidates carry, in one read. The matching takes them in
// its own order, so the results do not depend on the threads.
//
// Made and used by the comparison's worker; the files, the index and the
// source must outlive it. Only the files' paths and find data are read on
// the helper threads, which the matching never changes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "libfqx/digest/fqx_digest.h"

namespace hdx {

class CompareDigestSource;
class CompareFileNode;
class CompareItemIndex;
struct CompareCandidate;

class CompareDigestPrefetch {
 public:
  struct Read {
    unsigned which = 0;  // the digests asked for; 0: the file was not read
    bool ok = false;
    fqx::FqxFileDigests digests;
  };

  // `threads` helpers (at least one) run at most `window` files ahead of
  // the matching. `cancel` stops them. When none can be started, Take
  // reads each file on the calling thread.
  CompareDigestPrefetch(const std::vector<CompareFileNode*>& files, const CompareItemIndex& index,
                        const CompareDigestSource& source, const std::atomic<bool>* cancel, unsigned threads,
                        size_t window = 64);
  // Stops the helpers and joins them.
  ~CompareDigestPrefetch();
  CompareDigestPrefetch(const CompareDigestPrefetch&) = delete;
  CompareDigestPrefetch& operator=(const CompareDigestPrefetch&) = delete;

  // The read of file `i`, the files taken in order from 0; waits for it.
  // False when the run was cancelled first. Throws what reading the file
  // threw (std::bad_alloc).
  bool Take(size_t i, Read* out);

 private:
  struct Slot {
    size_t file = SIZE_MAX;  // which file the slot holds
    bool done = false;
    Read read;
    std::exception_ptr failure;
  };
  void Helper();
  bool Cancelled() const;
  // The digests of file `i` its candidates carry; throws what the read
  // throws. Any thread.
  Read ReadFile(size_t i, std::vector<CompareCandidate>* candidates) const;

  const std::vector<CompareFileNode*>& m_files;
  const CompareItemIndex& m_index;
  const CompareDigestSource& m_source;
  const std::atomic<bool>* m_cancel;
  std::vector<Slot> m_slots;  // file i in slot i % size; guarded by m_lock
  std::mutex m_lock;
  std::condition_variable m_changed;
  size_t m_claimed = 0;  // files handed to helpers; guarded by m_lock
  size_t m_taken = 0;    // files the matching took; guarded by m_lock
  bool m_stop = false;   // guarded by m_lock
  std::vector<std::thread> m_threads;
  std::vector<CompareCandidate> m_candidates;  // Take's, without helpers
};

}  // namespace hdx
