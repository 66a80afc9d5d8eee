#include "libfqx/thread/fqx_mfc_thread.h"

namespace fqx {

FqxMfcThread::~FqxMfcThread() { StopAndWait(); }

uint32_t FqxMfcThread::ThreadProc(void* param) { return static_cast<FqxMfcThread*>(param)->Run(); }

bool FqxMfcThread::Start() {
  if (!CreateSuspended()) return false;
  // Cleared before the thread runs, so the thread object outlives the
  // thread and Wait always has something to wait on.
  m_thread->SetAutoDelete(false);
  m_thread->Resume();
  return true;
}

bool FqxMfcThread::CreateSuspended() {
  // Never two Runs of one worker at once, even with auto-delete set.
  if (m_thread && !m_thread->IsSuspended()) m_thread->Wait();
  m_thread.reset();
  m_cancel.store(false, std::memory_order_relaxed);
  m_thread = FqxWinThread::Begin(&FqxMfcThread::ThreadProc, this, true);
  return m_thread != nullptr;
}

void FqxMfcThread::Wait() {
  if (m_thread) m_thread->Wait();
}

bool FqxMfcThread::WaitFor(uint32_t milliseconds) {
  return m_thread ? m_thread->WaitFor(milliseconds) : true;
}

bool FqxMfcThread::GetExitCode(uint32_t* code) const {
  if (!m_thread || !code) return false;
  *code = m_thread->GetExitCode();
  return true;
}

void FqxMfcThread::StopAndWait() {
  RequestCancel();
  if (!m_thread) return;
  if (m_thread->IsSuspended()) {
    m_thread.reset();  // lets it end without running
    return;
  }
  m_thread->Wait();
}

}  // namespace fqx
