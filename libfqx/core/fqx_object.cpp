/*
 * Counts references and, when Release brings the count to zero, runs the destructor and returns
 * the block to FqxPolicy's allocator.
 */
#include "libfqx/core/fqx_object.h"

namespace fqx {

int32_t FqxObject::AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t FqxObject::Release() {
  // acq_rel makes the other holders' earlier writes visible to the thread that destroys the
  // object.
  int32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) DeleteThis();
  return left;
}

HRESULT FqxObject::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxObject) return Give(static_cast<FqxObject*>(this), out);
  return E_NOINTERFACE;
}

void FqxObject::DeleteThis() {
  // The most-derived object starts the block the factory allocated.
  void* block = dynamic_cast<void*>(this);
  this->~FqxObject();
  FqxPolicy::Free(block);
}

}  // namespace fqx
