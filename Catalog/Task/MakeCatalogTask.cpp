/*
 * Base-task plumbing. The worker thread writes the step label and current path under `m_textLock`
 * and the percent atomically, and the UI thread reads them. ReportProgress limits how often
 * messages go to the dialog, measured by the channel's clock. The failure reason is recorded
 * without a lock and is read only after Run returns.
 */
#include "Catalog/Task/MakeCatalogTask.h"

#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/ScanRoot.h"
#include "Main/LogQueue.h"

#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "platform/win_time.h"

namespace hdx::MakeCatalog {

MakeCatalogTask::MakeCatalogTask() = default;

MakeCatalogTask::~MakeCatalogTask() = default;

void MakeCatalogTask::Attach(const TaskChannel& channel, MakeCatalogContext* context) {
  m_channel = channel;
  // When the engine gives no clock, the steady tick clock is used to time progress intervals.
  if (!m_channel.clock) m_channel.clock = &platform::SteadyTickClock();
  m_context = context;
}

std::wstring MakeCatalogTask::GetStepLabel() const {
  std::lock_guard<std::mutex> hold(m_textLock);
  return m_stepLabel;
}

std::wstring MakeCatalogTask::GetCurrentPath() const {
  std::lock_guard<std::mutex> hold(m_textLock);
  return m_currentPath;
}

void MakeCatalogTask::SetStepLabel(const wchar_t* label) {
  std::lock_guard<std::mutex> hold(m_textLock);
  m_stepLabel = label ? label : L"";
}

void MakeCatalogTask::SetCurrentPath(std::wstring path) {
  std::lock_guard<std::mutex> hold(m_textLock);
  m_currentPath = std::move(path);
}

void MakeCatalogTask::SetPercent(uint64_t done, uint64_t total) {
  // A zero total leaves the previous percent in place.
  if (total == 0) return;
  // Truncates: done 3 of total 8 gives 300 / 8 = 37.
  m_percent.store(static_cast<int>(done * 100 / total), std::memory_order_relaxed);
}

int MakeCatalogTask::Fail(std::wstring reason) {
  m_failure = std::move(reason);
  return -1;
}

int MakeCatalogTask::FailForRoot(int error) {
  std::wstring root = m_context ? m_context->rootPath : std::wstring();
  // Ensures a trailing slash: "/mnt/usb" becomes "/mnt/usb/", and an empty root becomes "/".
  if (root.empty() || root.back() != L'/') root += L'/';
  std::wstring reason = RootNotListedText(root, error);
  // The line is queued and then flushed, so it reaches the log panel before the run ends.
  QueueLogLine(L"error: " + reason);
  FlushLog();
  return Fail(std::move(reason));
}

void MakeCatalogTask::FlushLog() {
  // Does nothing without a bridge or a main window id.
  if (m_channel.bridge && m_channel.mainWindow)
    m_channel.bridge->Post(m_channel.mainWindow, fqx::FrameMessage::WM_APP_FLUSH_LOG);
}

void MakeCatalogTask::ReportProgress(bool always) {
  if (!m_channel.bridge || IsCancelled()) return;
  const uint64_t now = m_channel.clock ? m_channel.clock->NowMs() : platform::GetTickCount64();
  // The first report always passes. With the last report at 5000 ms, a call at 6000 is skipped
  // (1000 is not more than 1000) and one at 6001 is sent.
  if (!always && m_reported && now - m_lastReport <= kProgressIntervalMs) return;
  m_reported = true;
  m_lastReport = now;
  // The dialog message needs a dialog id, but the log flush below happens either way.
  if (m_channel.dialog)
    m_channel.bridge->Send(m_channel.dialog, fqx::ProgressMessage::WM_APP_MAKE_TASK_PROGRESS);
  FlushLog();
}

}  // namespace hdx::MakeCatalog
