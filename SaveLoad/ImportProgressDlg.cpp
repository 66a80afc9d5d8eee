/*
 * Runs one import from a modal dialog. OnInitDialog starts the worker and a watch on its thread,
 * and percent messages move the gauge. Finish is reached by the end message or by the watch; it
 * waits for the worker and ends the modal loop with the outcome. Cancel only raises the worker's
 * cancel flag, so every ending passes through Finish.
 */
#include "SaveLoad/ImportProgressDlg.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>

#include <algorithm>

#include "Main/Prompter.h"
#include "SaveLoad/ImportThread.h"
#include "libfqx/thread/fqx_app_messages.h"

using fqx::ProgressMessage;

CImportProgressDlg::CImportProgressDlg(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& document)
    : DialogBase(parent, L"インポートしています", false), m_bridge(bridge), m_document(document) {
  m_gauge = new wxGauge(this, IDC_PROGRESS, 100);
  Content()->Add(m_gauge, 0, wxEXPAND | wxBOTTOM, 8);
  Content()->Add(MakeButtonRow({{wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
  FinishLayout(wxSize(186, 44));
  Bind(wxEVT_INIT_DIALOG, &CImportProgressDlg::OnInitDialog, this);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
  // Closing the window is a cancel: the worker still ends first.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    // Vetoed where allowed, so the window stays open until the worker has stopped and Finish ends
    // it.
    if (event.CanVeto()) event.Veto();
    OnCancel();
  });
  // Escape clicks Cancel, so it cancels as the close box does.
  SetEscapeId(wxID_CANCEL);
}

CImportProgressDlg::~CImportProgressDlg() {
  // The worker sends to this dialog's target, so it is stopped and joined before the dialog is
  // gone.
  if (m_worker) m_worker->StopAndWait();
}

hdx::ImportOwner CImportProgressDlg::Owner() { return hdx::ImportOwner{&m_bridge, TargetId()}; }

int CImportProgressDlg::GetPosition() const { return m_gauge->GetValue(); }

void CImportProgressDlg::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  m_gauge->SetValue(0);
  if (!m_worker) return;
  // The watch is set before Start, so a thread that ends at once without managing its end message
  // still reaches Finish.
  m_watch.Watch(*m_worker, m_bridge, [this] { Finish(); });
  if (!m_worker->Start()) {
    m_watch.Stop();
    // No thread: memory ran out for its stack.
    hdx::ImportStatus status;
    status.fault = hdx::ImportFault::kNoMemory;
    hdx::GetPrompter().Message(L"インポートに失敗しました。\n\n" + hdx::ImportStatusText(status), L"",
                               hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
    // Ended from the event queue instead of inside the init handler.
    CallAfter([this] { EndModal(wxID_CANCEL); });
  }
}

void CImportProgressDlg::OnCancel() {
  if (m_worker) m_worker->RequestCancel();
}

void CImportProgressDlg::Finish() {
  // Both the end message and the watch can call this, and m_ended lets only the first call act.
  if (!m_worker || m_ended) return;
  m_ended = true;
  m_watch.Stop();
  m_worker->Wait();
  hdx::ImportStatus status = m_worker->Status();
  // Its report may not have managed to record it.
  if (m_worker->RanOutOfMemory()) status.fault = hdx::ImportFault::kNoMemory;
  // Hand-over happens only for a run that finished without a cancel and whose status is still ok
  // after the memory check.
  if (m_worker->m_success && status.ok()) {
    m_handedOver = hdx::HandOverImport(*m_worker, m_document);
    EndModal(wxID_OK);
  } else if (m_worker->IsCancelRequested() && status.ok()) {
    EndModal(wxID_CANCEL);
  } else {
    hdx::GetPrompter().Message(L"インポートに失敗しました。\n\n" + hdx::ImportStatusText(status), L"",
                               hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
    EndModal(wxID_CANCEL);
  }
}

fqx::MsgResult CImportProgressDlg::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) {
  switch (static_cast<ProgressMessage>(msg)) {
    case ProgressMessage::WM_APP_IMPORT_PERCENT:
      // The worker's percent is clamped to the gauge's range of 0 to 100.
      m_gauge->SetValue(std::clamp(static_cast<int>(wParam), 0, 100));
      break;
    case ProgressMessage::WM_APP_IMPORT_END:
      Finish();
      break;
    default:
      break;
  }
  return 0;
}
