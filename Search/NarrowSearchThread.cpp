/*
 * Runs a narrowing on a worker thread. It sets the search walk to narrowing with no count reports,
 * loads it with the stored items or catalogs, and runs it with keyword testers built from the
 * finder. The dialog then gets a done or failed message. OnRunFailed covers a Run that ends by
 * failure, so the dialog is notified either way.
 */
#include "Search/NarrowSearchThread.h"

#include "Search/KeywordTester.h"
#include "libfqx/thread/fqx_app_messages.h"

using fqx::ProgressMessage;

CNarrowSearchThread::CNarrowSearchThread(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog)
    : m_bridge(bridge), m_dialog(dialog), m_walk(&bridge, dialog) {}

// Waits for the thread before the walk and the other members it uses are destroyed.
CNarrowSearchThread::~CNarrowSearchThread() { StopAndWait(); }

uint32_t CNarrowSearchThread::Run() {
  m_walk.SetNarrowing(true);
  m_walk.SetReportCount(false);
  // This lets the walk stop when the dialog asks for a cancel.
  m_walk.SetCancelCheck([this] { return IsCancelRequested(); });
  // Any target type other than 1 walks the items.
  if (m_targetType == 1) {
    m_walk.SetTarget(hdx::SearchTarget::kCatalogs);
    m_walk.AddCatalogs(m_catalogs);
  } else {
    m_walk.SetTarget(hdx::SearchTarget::kItems);
    m_walk.AddItems(m_items);
  }
  const hdx::SearchOutcome outcome = m_walk.Run(hdx::KeywordTesterFactory(m_finder));
  // Every outcome other than completed, including a cancel, is reported as failed.
  m_bridge.Post(m_dialog, outcome == hdx::SearchOutcome::kCompleted ? ProgressMessage::WM_APP_WORKER_DONE
                                                                    : ProgressMessage::WM_APP_WORKER_FAILED);
  return 0;
}

uint32_t CNarrowSearchThread::OnRunFailed(const fqx::FqxRunFailure&) {
  m_bridge.Post(m_dialog, ProgressMessage::WM_APP_WORKER_FAILED);
  return kRunFailed;
}
