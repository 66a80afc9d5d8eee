#include "ui/WorkerEndWatch.h"

#include <wx/app.h>
#include <wx/window.h>

#include <utility>

#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdx {

WorkerEndWatch::WorkerEndWatch(wxWindow& dialog) : m_dialog(dialog) {
  m_dialog.Bind(wxEVT_IDLE, &WorkerEndWatch::OnIdle, this);
}

WorkerEndWatch::~WorkerEndWatch() { m_dialog.Unbind(wxEVT_IDLE, &WorkerEndWatch::OnIdle, this); }

void WorkerEndWatch::Watch(fqx::FqxMfcThread& worker, fqx::MessageBridge& bridge, std::function<void()> ended) {
  worker.WakeAtEnd(&bridge);
  m_worker = &worker;
  m_ended = std::move(ended);
}

void WorkerEndWatch::Stop() {
  m_worker = nullptr;
  m_ended = nullptr;
}

void WorkerEndWatch::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (!m_worker || !m_worker->Ended()) return;
  // The worker queued its messages before it ended: a final message still
  // queued goes first, and ends the watch.
  if (wxTheApp && wxTheApp->HasPendingEvents()) {
    event.RequestMore();
    return;
  }
  std::function<void()> ended = std::move(m_ended);
  Stop();
  ended();
}

}  // namespace hdx
