/*
 * Routes the library's allocations through an optional installed allocator, falling back to malloc
 * and free. SetAllocator holds a reference on the installed allocator, and a static object drops
 * it at exit. A block must be freed under the allocator that gave it.
 */
#include "libfqx/core/fqx_policy.h"

#include <cstdlib>

namespace fqx {
namespace {

FqxXAllocator* g_allocator = nullptr;

// Releases an installed allocator at process exit.
struct AllocatorReleaser {
  ~AllocatorReleaser() { FqxPolicy::SetAllocator(nullptr); }
} g_releaser;

}  // namespace

void FqxPolicy::SetAllocator(FqxXAllocator* allocator) {
  // The new allocator is referenced before the old one is released, so installing the same
  // allocator again never drops its count to zero in between.
  if (allocator) allocator->AddRef();
  FqxXAllocator* old = g_allocator;
  g_allocator = allocator;
  if (old) old->Release();
}

FqxXAllocator* FqxPolicy::GetAllocator() { return g_allocator; }

void* FqxPolicy::Alloc(size_t size) {
  return g_allocator ? g_allocator->Alloc(size) : std::malloc(size);
}

void* FqxPolicy::AllocDebug(size_t size, const char* file, int line) {
  return g_allocator ? g_allocator->AllocDebug(size, file, line) : std::malloc(size);
}

void FqxPolicy::Free(void* block) {
  if (!block) return;
  if (g_allocator)
    g_allocator->Free(block);
  else
    std::free(block);
}

void FqxPolicyBuffer::Allocate(size_t bytes) {
  data = FqxPolicy::Alloc(bytes);
  // A failed allocation leaves size at 0, so size is nonzero only while data holds a block.
  size = data ? bytes : 0;
}

void FqxPolicyBuffer::Free() {
  if (!data) return;
  FqxPolicy::Free(data);
  data = nullptr;
  size = 0;
}

}  // namespace fqx
