// The allocation policy: one optional process-wide allocator through which
// every library allocation goes; malloc and free when none is installed.
#pragma once

#include <cstddef>

#include "libfqx/core/fqx_unknown.h"

namespace fqx {

class FqxXAllocator : public FqxXUnknown {
 public:
  virtual void* AllocDebug(size_t size, const char* file, int line) = 0;
  virtual void* Alloc(size_t size) = 0;
  virtual void Free(void* block) = 0;

 protected:
  ~FqxXAllocator() = default;
};

class FqxPolicy {
 public:
  // Install before any other thread starts; adds a reference, releases the
  // previous allocator. Null goes back to malloc and free.
  static void SetAllocator(FqxXAllocator* allocator);
  static FqxXAllocator* GetAllocator();

  static void* Alloc(size_t size);
  static void* AllocDebug(size_t size, const char* file, int line);
  // Null is ignored.
  static void Free(void* block);

  // The two disposal kinds of SharedPtr.
  struct CoreMemFree {
    void operator()(void* block) const { FqxPolicy::Free(block); }
  };
  struct Deleter {
    template <class T>
    void operator()(T* object) const {
      delete object;
    }
  };
};

// A plain {block, size} pair taken from the policy.
struct FqxPolicyBuffer {
  void* data = nullptr;
  size_t size = 0;

  // Size 0 when the allocation failed.
  void Allocate(size_t bytes);
  void Free();
};

}  // namespace fqx
