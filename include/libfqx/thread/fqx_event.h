// A manual-reset event: set by one thread, polled or waited for by others.
//
// The handle is a mutex, a condition variable and a flag rather than an
// eventfd: nobody polls it together with descriptors, and it costs no file
// descriptor that could leak into a child process.
#pragma once

#include <cstdint>

#include "libfqx/thread/fqx_kernel_object.h"

namespace fqx {

class FqxEvent : public FqxKernelObject {
 public:
  FqxEvent() = default;
  ~FqxEvent() override;
  const char* GetClassId() const override { return kClassIdFqxEvent; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Makes the event, not signalled. False at once when it exists already
  // (the handle is kept); otherwise records 0 or the failure as the last
  // error. Call before handing the event to other threads.
  bool Create();
};

// No handle, last error kErrorInvalidHandle. Null when allocation fails.
FqxEvent* CreateFqxEvent(int line, const char* file);

// Wait results and the endless time-out.
constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

// Any thread may call these while the event lives. False or kWaitFailed for
// a null handle.
bool SetEvent(FqxHandle event);
bool ResetEvent(FqxHandle event);
// kWaitObject0 when the event is (or becomes) set within the time-out,
// otherwise kWaitTimeout; a time-out of 0 only tests. A set event stays set.
uint32_t WaitForSingleObject(FqxHandle event, uint32_t milliseconds);

}  // namespace fqx
