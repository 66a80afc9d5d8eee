// The optional lock holder of the log channels.
#pragma once

#include "libfqx/core/fqx_unknown.h"

namespace fqx {

// A lock object installed into an FqxSynchronize.
class FqxXLockObject : public FqxXUnknown {
 public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~FqxXLockObject() = default;
};

// Holds one reference to an optional lock object. Install it before other
// threads use the holder.
class FqxSynchronize {
 public:
  FqxSynchronize() = default;
  FqxSynchronize(const FqxSynchronize&) = delete;
  FqxSynchronize& operator=(const FqxSynchronize&) = delete;

  virtual const char* GetClassId() const { return kClassIdFqxSynchronize; }
  virtual ~FqxSynchronize();

  // Adds a reference to `lock` (may be null) and releases the previous one.
  void SetLockObject(FqxXLockObject* lock);
  FqxXLockObject* GetLockObject() const { return m_lock; }

 protected:
  // Nothing without a lock object.
  void Lock();
  void Unlock();

 private:
  FqxXLockObject* m_lock = nullptr;
};

}  // namespace fqx
