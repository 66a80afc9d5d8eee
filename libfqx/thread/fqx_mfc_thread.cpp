#include "libfqx/thread/fqx_mfc_thread.h"

#include <exception>
#include <new>

#include "libfqx/thread/fqx_message_bridge.h"

namespace fqx {

FqxMfcThread::~FqxMfcThread() { StopAndWait(); }

uint32_t FqxMfcThread::ThreadProc(void* param) {
  auto* worker = static_cast<FqxMfcThread*>(param);
  MessageBridge* wake = worker->m_wakeAtEnd;
  const uint32_t code = worker->RunAndReport();
  // The owner's wait ends here even when the final message found no
  // memory; neither step allocates.
  worker->m_ended.store(true, std::memory_order_release);
  if (wake) wake->Wake();
  return code;
}

uint32_t FqxMfcThread::RunAndReport() {
  // Reported from inside the handlers: the exception's text lives only
  // there, and nothing here may allocate after memory ran out.
  try {
    return Run();
  } catch (const std::bad_alloc& e) {
    m_outOfMemory.store(true, std::memory_order_release);
    return ReportFailure({true, e.what()});
  } catch (const std::exception& e) {
    return ReportFailure({false, e.what()});
  } catch (...) {
    return ReportFailure({false, "unknown exception"});
  }
}

uint32_t FqxMfcThread::OnRunFailed(const FqxRunFailure&) { return kRunFailed; }

uint32_t FqxMfcThread::ReportFailure(const FqxRunFailure& failure) noexcept {
  try {
    return OnRunFailed(failure);
  } catch (...) {
    return kRunFailed;
  }
}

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
  m_ended.store(false, std::memory_order_relaxed);
  m_outOfMemory.store(false, std::memory_order_relaxed);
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
