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
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hdx {

struct ItemArenaBlock;

class ItemArena {
 public:
  // One huge page: a model of millions of items first touches its memory
  // in a few hundred page faults instead of tens of thousands.
  static constexpr size_t kBlockSize = 2 * 1024 * 1024;

  ItemArena() = default;
  ~ItemArena();
  ItemArena(const ItemArena&) = delete;
  ItemArena& operator=(const ItemArena&) = delete;

  // `bytes` aligned to `align` (a power of two, at most 16); never null
  // (throws std::bad_alloc). A piece larger than a block gets a block of
  // its own.
  void* Allocate(size_t bytes, size_t align);
  // Gives back a piece of `bytes` carved by any arena.
  static void Release(void* piece, size_t bytes);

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

  void Seal();
  static void* AllocateCarving(size_t bytes, size_t align);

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
