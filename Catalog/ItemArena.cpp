#include "Catalog/ItemArena.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace hdx {
namespace {

// Held by the arena until it seals the block: releases before then cannot
// bring the count to zero, and carving needs no atomic per piece.
constexpr uint64_t kArenaHold = uint64_t{1} << 62;

std::atomic<size_t> g_liveBlocks{0};

thread_local ItemArena* t_carving = nullptr;

}  // namespace

struct ItemArenaBlock {
  std::atomic<uint64_t> pieces;
};

namespace {

constexpr size_t kHeader = 16;
static_assert(sizeof(std::atomic<uint64_t>) <= kHeader);

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) & ~(to - 1); }

// `touch`: the pages are also written once, here and now. Under a
// hypervisor that backs memory at its first write, that write is what costs;
// done on a helper thread, the carving then finds memory that is ready.
ItemArenaBlock* NewBlock(size_t bytes, uint64_t pieces, bool touch = false) {
  void* memory = std::aligned_alloc(ItemArena::kBlockSize, bytes);
  if (!memory) throw std::bad_alloc();
  // The pages in one call instead of a fault each (kernels before 5.14
  // refuse it: then they come one fault at a time). Huge pages are not
  // asked for: where memory is fragmented, making them stalls far longer.
  madvise(memory, bytes, MADV_POPULATE_WRITE);
  if (touch) {
    constexpr size_t kPage = 4096;
    auto* bytesOf = static_cast<volatile char*>(memory);
    for (size_t at = 0; at < bytes; at += kPage) bytesOf[at] = 0;
  }
  auto* block = new (memory) ItemArenaBlock{};
  block->pieces.store(pieces, std::memory_order_relaxed);
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(memory) + kHeader, bytes - kHeader);
  g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void FreeBlock(ItemArenaBlock* block) {
  block->~ItemArenaBlock();
  std::free(block);
  g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

// Takes `count` off the block's pieces, freeing it at zero.
void Drop(ItemArenaBlock* block, uint64_t count) {
  if (block->pieces.fetch_sub(count, std::memory_order_acq_rel) == count) FreeBlock(block);
}

}  // namespace

// Keeps up to `ahead` touched blocks ready, one helper thread making each.
// Should a helper fail to make one, the arena makes its blocks itself again
// (and meets the failure there).
class ItemArena::Preparer {
 public:
  explicit Preparer(size_t ahead) : m_ahead(ahead) {
    // Room first: a vector that failed to grow with threads running in it
    // would end the process.
    m_threads.reserve(ahead);
    try {
      for (size_t i = 0; i < ahead; ++i) m_threads.emplace_back(&Preparer::Run, this);
    } catch (...) {  // no thread, or no memory for one
      Stop();
      throw;
    }
  }

  ~Preparer() {
    Stop();
    for (Block* block : m_ready) FreeBlock(block);
  }

  // A ready block, waiting for the helpers if they are behind; null once
  // one has failed and none is ready.
  Block* Take() {
    Block* block = nullptr;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      m_changed.wait(hold, [&] { return !m_ready.empty() || m_failed; });
      if (m_ready.empty()) return nullptr;
      block = m_ready.front();
      m_ready.pop_front();
    }
    m_changed.notify_all();
    return block;
  }

 private:
  void Stop() {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) thread.join();
  }

  void Run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_stop || m_failed || m_ready.size() + m_making < m_ahead; });
        if (m_stop || m_failed) return;
        ++m_making;
      }
      Block* block = nullptr;
      try {
        block = NewBlock(kBlockSize, kArenaHold, true);
      } catch (const std::bad_alloc&) {
      }
      {
        std::lock_guard<std::mutex> hold(m_lock);
        --m_making;
        try {
          if (block) m_ready.push_back(block);
        } catch (const std::bad_alloc&) {  // no room in the list: the block goes too
          FreeBlock(block);
          block = nullptr;
        }
        if (!block) m_failed = true;
      }
      m_changed.notify_all();
    }
  }

  const size_t m_ahead;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<Block*> m_ready;  // guarded by m_lock
  size_t m_making = 0;         // guarded by m_lock
  bool m_stop = false;         // guarded by m_lock
  bool m_failed = false;       // guarded by m_lock
  std::vector<std::thread> m_threads;
};

ItemArena::ItemArena() = default;

ItemArena::~ItemArena() {
  Seal();
  m_preparer.reset();
}

void ItemArena::PrepareAhead(size_t count) { m_prepareAhead = count; }

ItemArena::Block* ItemArena::NextBlock() {
  ++m_blocksMade;
  if (m_prepareAhead && !m_preparer && m_blocksMade > 2) {
    try {
      m_preparer = std::make_unique<Preparer>(m_prepareAhead);
    } catch (const std::exception&) {
      m_prepareAhead = 0;  // no thread to be had: made here as before
    }
  }
  if (m_preparer)
    if (Block* block = m_preparer->Take()) return block;
  return NewBlock(kBlockSize, kArenaHold);
}

void ItemArena::Seal() {
  if (!m_block) return;
  Drop(m_block, kArenaHold - m_carved);
  m_block = nullptr;
  m_next = m_end = nullptr;
  m_carved = 0;
}

void* ItemArena::Allocate(size_t bytes, size_t align) {
  if (bytes == 0) bytes = 1;
  char* piece = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(m_next), align));
  if (!m_block || piece + bytes > m_end) {
    if (kHeader + bytes > kBlockSize / 4) {
      // A block of its own, sealed at once: its one piece is counted.
      Block* own = NewBlock(RoundUp(kHeader + bytes, kBlockSize), 1);
      piece = reinterpret_cast<char*>(own) + kHeader;
      ASAN_UNPOISON_MEMORY_REGION(piece, bytes);
      return piece;
    }
    Seal();
    m_block = NextBlock();
    m_next = reinterpret_cast<char*>(m_block) + kHeader;
    m_end = reinterpret_cast<char*>(m_block) + kBlockSize;
    piece = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(m_next), align));
  }
  m_next = piece + bytes;
  ++m_carved;
  ASAN_UNPOISON_MEMORY_REGION(piece, bytes);
  return piece;
}

void ItemArena::Release(void* piece, size_t bytes) {
  if (!piece) return;
  ASAN_POISON_MEMORY_REGION(piece, bytes == 0 ? 1 : bytes);
  const uintptr_t start = reinterpret_cast<uintptr_t>(piece) & ~uintptr_t{kBlockSize - 1};
  Drop(reinterpret_cast<Block*>(start), 1);
}

size_t ItemArena::LiveBlocks() { return g_liveBlocks.load(std::memory_order_relaxed); }

void* ItemArena::AllocateCarving(size_t bytes, size_t align) { return t_carving->Allocate(bytes, align); }

ItemArena::Carving::Carving(ItemArena* arena) : m_previous(t_carving) { t_carving = arena; }

ItemArena::Carving::~Carving() { t_carving = m_previous; }

}  // namespace hdx
