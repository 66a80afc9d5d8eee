/*
 * Answers interface queries for a kernel object: its own id, then the waitable or root id, each
 * get their matching view, others the base's answer.
 */
#include "libfqx/thread/fqx_kernel_object.h"

namespace fqx {

FqxKernelObject::~FqxKernelObject() = default;

HRESULT FqxKernelObject::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxKernelObject) return Give(static_cast<FqxObject*>(this), out);
  if (id == kGuidFqxXWaitableObject || id == kGuidRoot) {
    return Give(static_cast<FqxXWaitableObject*>(this), out);
  }
  return FqxObject::QueryInterface(id, out);
}

}  // namespace fqx
