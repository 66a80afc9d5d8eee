// Large blocks that the items of an opened document are carved from, so
// building a model of millions of items costs little more than touching its
// bytes once (no allocator call per item or per name).
//
// Lifetime: every piece carved from a block counts on that block, and the
// block is freed when its last piece is released and the arena has moved
// past it (or is gone). Items are shared and may outlive the document that
// made them (search hits, views, undo, workers): such an item keeps its own
// block alive, so nothing ever points into freed memory. A piece finds its
// block from its address (blocks are aligned to kBlockSize), so pieces carry
// no pointer back. Released pieces are poisoned under AddressSanitizer.
//
// One thread carves from an arena at a time; pieces may be released on any
// thread. An arena told to prepare blocks ahead runs helper threads of its
// own, stopped and joined by its destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hdx {

struct ItemArenaBlock;

class ItemArena {
 public:
  // Each block's pages are given by the kernel in one call when it is made
  // (far cheaper than a fault per page as the carving first touches them).
  static constexpr size_t kBlockSize = 2 * 1024 * 1024;

  ItemArena();
  ~ItemArena();
  ItemArena(const ItemArena&) = delete;
  ItemArena& operator=(const ItemArena&) = delete;

  // `bytes` aligned to `align` (a power of two, at most 16); never null
  // (throws std::bad_alloc). A piece larger than a block gets a block of
  // its own.
  void* Allocate(size_t bytes, size_t align);
  // Gives back a piece of `bytes` carved by any arena.
  static void Release(void* piece, size_t bytes);

  // From the third block on, up to `count` blocks are made ahead of the
  // carving, each on a helper thread of its own, and their pages written
  // once: first touching fresh memory, a large share of building a big
  // model, then runs beside the work that fills it. Small models never
  // start the helpers.
  void PrepareAhead(size_t count);

  // A T made in this arena; its control block shares the piece.
  template <class T, class... Args>
  std::shared_ptr<T> MakeShared(Args&&... args);

  // Blocks of every arena not yet freed (for tests).
  static size_t LiveBlocks();

 private:
  using Block = ItemArenaBlock;
  template <class T>
  struct Allocator;
  class Carving;
  class Preparer;

  void Seal();
  Block* NextBlock();
  static void* AllocateCarving(size_t bytes, size_t align);

  size_t m_prepareAhead = 0;
  size_t m_blocksMade = 0;
  std::unique_ptr<Preparer> m_preparer;
  Block* m_block = nullptr;
  char* m_next = nullptr;
  char* m_end = nullptr;
  uint64_t m_carved = 0;  // pieces of m_block, counted on it when sealed
};

// The allocator allocate_shared stores in each control block: empty, so a
// shared item costs no more than its object and two counts. Allocation
// goes to the arena MakeShared is running in on this thread.
template <class T>
struct ItemArena::Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateCarving(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, size_t n) { Release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const {
    return true;
  }
};

// Marks this thread as carving from one arena while MakeShared runs.
class ItemArena::Carving {
 public:
  explicit Carving(ItemArena* arena);
  ~Carving();
  Carving(const Carving&) = delete;
  Carving& operator=(const Carving&) = delete;

 private:
  ItemArena* m_previous;
};

template <class T, class... Args>
std::shared_ptr<T> ItemArena::MakeShared(Args&&... args) {
  Carving carving(this);
  return std::allocate_shared<T>(Allocator<T>(), std::forward<Args>(args)...);
}

}  // namespace hdx
