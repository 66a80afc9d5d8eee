// Objects that threads wait on: the waitable interface and the base of the
// kernel-object wrappers.
#pragma once

#include <cstdint>

#include "libfqx/core/fqx_object.h"

namespace fqx {

// The kernel object behind a wrapper; opaque to its users, who pass it to
// the functions of its kind (SetEvent, WaitForSingleObject).
struct FqxKernelHandle;
using FqxHandle = FqxKernelHandle*;

// Last-error values the wrappers record.
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorAlreadyExists = 183;

class FqxXWaitableObject : public FqxXUnknown {
 public:
  // Null until the object has been created.
  virtual FqxHandle GetHandle() = 0;
  virtual uint32_t GetLastError() = 0;

 protected:
  ~FqxXWaitableObject() = default;
};

// Holds a handle (null at first) and the last error (kErrorInvalidHandle at
// first). Only subclasses are created; each closes its own kind of handle.
class FqxKernelObject : public FqxObject, public FqxXWaitableObject, public FqxIsNoncopyable {
 public:
  const char* GetClassId() const override { return kClassIdFqxKernelObject; }
  FQX_FORWARD_UNKNOWN()
  HRESULT QueryInterface(const GUID& id, void** out) override;

  FqxHandle GetHandle() override { return m_handle; }
  uint32_t GetLastError() override { return m_lastError; }

  ~FqxKernelObject() override = 0;

 protected:
  FqxKernelObject() = default;

  FqxHandle m_handle = nullptr;
  uint32_t m_lastError = kErrorInvalidHandle;
};

}  // namespace fqx
