/*
 * Holds an optional lock object by reference; Lock and Unlock do nothing while none is set, and
 * the destructor drops the reference.
 */
#include "libfqx/log/fqx_synchronize.h"

namespace fqx {

FqxSynchronize::~FqxSynchronize() { SetLockObject(nullptr); }

void FqxSynchronize::SetLockObject(FqxXLockObject* lock) {
  if (lock) lock->AddRef();
  if (m_lock) m_lock->Release();
  m_lock = lock;
}

void FqxSynchronize::Lock() {
  if (m_lock) m_lock->Lock();
}

void FqxSynchronize::Unlock() {
  if (m_lock) m_lock->Unlock();
}

}  // namespace fqx
