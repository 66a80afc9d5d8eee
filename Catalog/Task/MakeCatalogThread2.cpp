/*
 * Runs the ordered tasks of one make-catalog run one after another on a worker thread. Start
 * resets the run state and attaches every task to one channel (bridge, dialog, main window, clock)
 * and the shared context, then starts the thread. Run walks m_tasks by m_index, and End clears the
 * scan-time paths and passes the outcome to Finish, which logs it and posts the final messages.
 * Cancel and the dialog's getters reach the current task under m_lock, which Run holds only
 * between tasks. OnRunFailed sends a run that threw through the same End.
 */
#include "Catalog/Task/MakeCatalogThread2.h"

#include "Main/LibraryLog.h"
#include "Main/LogQueue.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "platform/codepage.h"
#include "util/NoMemoryText.h"

using hdx::MakeCatalog::MakeCatalogTask;

namespace {

// The scan-time paths are needed only while the run reads files; a large
// volume would otherwise keep one full path per item for good.
class ClearLocalPaths : public hdx::CatalogItemTraverser {
 public:
  void Visit(hdx::CatalogItem* item) override { item->ClearLocalPath(); }
};

}  // namespace

CMakeCatalogThread2::CMakeCatalogThread2(fqx::MessageBridge& bridge) : m_bridge(bridge) {}

CMakeCatalogThread2::~CMakeCatalogThread2() {
  // Only reached with a live thread when the dialog went away early; the
  // tasks stop sending once cancelled, so the wait ends.
  Cancel();
  // Cancel comes first, so a task still running is told to stop and Wait can return.
  Wait();
  hdx::LibraryLogLine(LOG_CHANNEL_INFO, L"CMakeCatalogThread: destructed.");
}

void CMakeCatalogThread2::AddTask(std::unique_ptr<MakeCatalogTask> task) {
  // A null task is dropped. The task is held as shared_ptr so that Run can keep the current task
  // alive while it runs outside the lock.
  if (task) m_tasks.push_back(std::shared_ptr<MakeCatalogTask>(std::move(task)));
}

bool CMakeCatalogThread2::Start(fqx::MessageTargetId dialog) {
  m_dialog = dialog;
  // Reset before the thread exists, so the dialog's getters read task 0 and no stale cancel or
  // failure carries over.
  m_cancel.store(false);
  m_index.store(0);
  m_outcome.store(Outcome::Running);
  m_failure.clear();
  hdx::MakeCatalog::TaskChannel channel;
  channel.bridge = &m_bridge;
  channel.dialog = dialog;
  channel.mainWindow = m_mainWindow;
  channel.clock = m_clock;
  for (const auto& task : m_tasks) task->Attach(channel, &m_context);
  return FqxMfcThread::Start();
}

void CMakeCatalogThread2::Cancel() {
  m_cancel.store(true);
  std::lock_guard<std::mutex> hold(m_lock);
  // The flag is set before the lock is taken, so a task that ends meanwhile still stops the loop.
  // Past the last task there is nothing to stop.
  if (MakeCatalogTask* task = CurrentLocked()) task->Cancel();
}

MakeCatalogTask* CMakeCatalogThread2::CurrentLocked() const {
  const size_t index = m_index.load();
  return index < m_tasks.size() ? m_tasks[index].get() : nullptr;
}

std::wstring CMakeCatalogThread2::GetCurrentLabel() const {
  std::lock_guard<std::mutex> hold(m_lock);
  const MakeCatalogTask* task = CurrentLocked();
  return task ? task->GetLabel() : std::wstring();
}

int CMakeCatalogThread2::GetCurrentPercent() const {
  std::lock_guard<std::mutex> hold(m_lock);
  const MakeCatalogTask* task = CurrentLocked();
  return task ? task->GetPercent() : 0;
}

std::wstring CMakeCatalogThread2::GetCurrentStepLabel() const {
  std::lock_guard<std::mutex> hold(m_lock);
  const MakeCatalogTask* task = CurrentLocked();
  return task ? task->GetStepLabel() : std::wstring();
}

std::wstring CMakeCatalogThread2::GetCurrentPath() const {
  std::lock_guard<std::mutex> hold(m_lock);
  const MakeCatalogTask* task = CurrentLocked();
  return task ? task->GetCurrentPath() : std::wstring();
}

uint32_t CMakeCatalogThread2::Run() {
  hdx::QueueLogLine(L"カタログの作成を開始します...");
  m_bridge.Post(m_mainWindow, fqx::FrameMessage::WM_APP_FLUSH_LOG);

  const size_t count = m_tasks.size();
  std::shared_ptr<MakeCatalogTask> failed;
  std::unique_lock<std::mutex> hold(m_lock);
  // The flag is tested under the lock too: a Cancel that reached the task
  // just finished must not let the next one start.
  while (m_index.load() < count && !m_cancel.load()) {
    std::shared_ptr<MakeCatalogTask> task = m_tasks[m_index.load()];
    // Released while the task runs and while BEGIN is sent, so the dialog's handler, its getters
    // and Cancel can take the lock.
    hold.unlock();
    m_bridge.Send(m_dialog, fqx::ProgressMessage::WM_APP_MAKE_TASK_BEGIN);
    const int result = task->Run();
    // A cancelled run ends here whatever the task returned; the index stays on that task.
    if (m_cancel.load()) break;
    if (result != 0) {
      failed = task;
      break;
    }
    hold.lock();
    // Advanced under the lock, so a getter reads either the finished task or the next one, never
    // an index moved in between.
    m_index.store(m_index.load() + 1);
  }
  // A break leaves the lock already released, while leaving through the loop test leaves it held.
  if (hold.owns_lock()) hold.unlock();

  // For example, a failed task with an empty failure text and the label "thumbnails" reports
  // "thumbnails".
  if (failed) m_failure = failed->GetFailure().empty() ? std::wstring(failed->GetLabel()) : failed->GetFailure();
  End(failed != nullptr);
  return 0;
}

uint32_t CMakeCatalogThread2::OnRunFailed(const fqx::FqxRunFailure& failure) {
  // The dialog waits for the run's last message, so it gets one.
  m_failure = failure.outOfMemory ? std::wstring(hdx::kNoMemoryText)
                                  : platform::Utf8ToWideLossy(failure.what);
  hdx::LibraryLogLine(LOG_CHANNEL_ERROR, L"CMakeCatalogThread: " + m_failure);
  hdx::QueueLogLine(L"error: " + m_failure);
  End(true);
  // The run still ends through End, so the dialog gets its final post.
  return kRunFailed;
}

void CMakeCatalogThread2::End(bool failed) {
  // The tree is cleared whatever the outcome; with no catalog or no root yet there is nothing to
  // clear.
  if (m_context.catalog && m_context.catalog->GetRootFolder()) {
    ClearLocalPaths clear;
    clear.Walk(m_context.catalog->GetRootFolder().get());
  }
  if (m_cancel.load()) {
    Finish(Outcome::Cancelled);
  } else if (failed) {
    Finish(Outcome::Failed);
  } else {
    Finish(Outcome::Completed);
  }
}

void CMakeCatalogThread2::Finish(Outcome outcome) {
  m_outcome.store(outcome);
  switch (outcome) {
    case Outcome::Cancelled:
      hdx::QueueLogLine(L"カタログの作成を中止しました");
      break;
    case Outcome::Failed:
      hdx::QueueLogLine(L"カタログの作成に失敗しました");
      break;
    default:
      hdx::QueueLogLine(L"カタログを作成しました");
      break;
  }
  // Both a cancelled and a failed run post WORKER_FAILED; only Completed posts WORKER_DONE. The
  // log flush comes after, so the queued outcome line reaches the panel.
  m_bridge.Post(m_dialog, outcome == Outcome::Completed ? fqx::ProgressMessage::WM_APP_WORKER_DONE
                                                        : fqx::ProgressMessage::WM_APP_WORKER_FAILED);
  m_bridge.Post(m_mainWindow, fqx::FrameMessage::WM_APP_FLUSH_LOG);
}
