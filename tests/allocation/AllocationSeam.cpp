/*
 * Replaces the global operator new and delete with versions over malloc, aligned_alloc and free,
 * and can make chosen allocations fail on demand. Every new first asks MayAllocate, which checks
 * two counters in turn. The first is shared by all threads except the one that armed it, and is
 * kept in atomics. The second is a thread-local Seam for the calling thread only. The Arm
 * functions reset a counter before the checks see it; the Disarm functions stop the failures and
 * report whether one happened.
 */
#include "allocation/AllocationSeam.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

struct Seam {
  bool armed = false;
  bool failing = false;  // every allocation from now on
  bool once = false;     // only the failAt-th
  bool failed = false;
  uint64_t failAt = 0;
  uint64_t count = 0;
};

thread_local Seam t_seam;

// Every thread but the one that armed it counts on one counter.
std::atomic<bool> g_othersArmed{false};
std::atomic<uint64_t> g_othersFailAt{0};
std::atomic<bool> g_othersFromThen{false};  // every one from failAt on
std::atomic<uint64_t> g_othersCount{0};
std::atomic<bool> g_othersFailed{false};
// Marks the thread that armed the shared counter, so its own allocations are not counted on it.
thread_local bool t_armedOthers = false;

// False when this allocation must fail.
bool MayAllocate() {
  // The acquire pairs with the release in ArmOtherThreadsFailure, so an armed flag seen here comes
  // with the counter and failAt stored before it.
  if (g_othersArmed.load(std::memory_order_acquire) && !t_armedOthers) {
    const uint64_t count = g_othersCount.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint64_t failAt = g_othersFailAt.load(std::memory_order_relaxed);
    // With failAt 3, the third shared allocation fails; later ones fail only when armed "from then
    // on".
    if (count == failAt || (count > failAt && g_othersFromThen.load(std::memory_order_relaxed))) {
      g_othersFailed.store(true, std::memory_order_relaxed);
      return false;
    }
  }
  Seam& seam = t_seam;
  if (!seam.armed) return true;
  // Once failing is set, allocations stop being counted, so AllocationsSinceArmed stays at failAt.
  if (seam.failing) return false;
  // With failAt 3, counts 1 and 2 pass and 3 fails. In once mode, 4 and later pass again;
  // otherwise failing is set and every later one fails.
  if (++seam.count < seam.failAt || (seam.once && seam.count > seam.failAt)) return true;
  seam.failed = true;
  seam.failing = !seam.once;
  return false;
}

void* Allocate(std::size_t size) {
  if (!MayAllocate()) throw std::bad_alloc();
  // A zero-byte request still gets a distinct block of its own.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (!MayAllocate()) throw std::bad_alloc();
  const std::size_t a = static_cast<std::size_t>(align);
  // aligned_alloc takes a size that is a multiple of the alignment: 10 bytes at 16 round up to 16.
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace hdxtest {

void ArmAllocationFailure(uint64_t n) { t_seam = Seam{true, false, false, false, n, 0}; }
void ArmOneAllocationFailure(uint64_t n) { t_seam = Seam{true, false, true, false, n, 0}; }
void DisarmAllocationFailure() { t_seam.armed = false; }
bool AllocationFailed() { return t_seam.failed; }
uint64_t AllocationsSinceArmed() { return t_seam.count; }

void ArmOtherThreadsFailure(uint64_t n) {
  g_othersFromThen.store(false, std::memory_order_relaxed);
  t_armedOthers = true;
  g_othersFailed.store(false, std::memory_order_relaxed);
  g_othersCount.store(0, std::memory_order_relaxed);
  g_othersFailAt.store(n, std::memory_order_relaxed);
  // The flag is stored last, with release, so other threads see it only after the new count and
  // failAt.
  g_othersArmed.store(true, std::memory_order_release);
}

void ArmOtherThreadsFailureFrom(uint64_t n) {
  ArmOtherThreadsFailure(n);
  g_othersFromThen.store(true, std::memory_order_relaxed);
}

bool DisarmOtherThreadsFailure() {
  g_othersArmed.store(false, std::memory_order_release);
  t_armedOthers = false;
  return g_othersFailed.load(std::memory_order_relaxed);
}

}  // namespace hdxtest

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return MayAllocate() ? std::malloc(size ? size : 1) : nullptr;
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return MayAllocate() ? std::malloc(size ? size : 1) : nullptr;
}
// Every block comes from malloc or aligned_alloc, so each delete form frees it with free and
// ignores the size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
