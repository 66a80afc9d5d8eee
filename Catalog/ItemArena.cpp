#include "Catalog/ItemArena.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <new>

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

ItemArenaBlock* NewBlock(size_t bytes, uint64_t pieces) {
  void* memory = std::aligned_alloc(ItemArena::kBlockSize, bytes);
  if (!memory) throw std::bad_alloc();
  // Only a hint: where no huge page is to be had, small pages serve.
  madvise(memory, bytes, MADV_HUGEPAGE);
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

ItemArena::~ItemArena() { Seal(); }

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
    m_block = NewBlock(kBlockSize, kArenaHold);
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
