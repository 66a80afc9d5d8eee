/*
 * Runs the comparison worker behind a modal progress dialog. The worker starts when the dialog
 * initializes and reports through the message bridge to this dialog's target id. OnAppMessage
 * turns those messages into changes of the title, path and percent, or into the end of the dialog.
 * Cancel and closing only ask the worker to stop. The dialog ends when the worker reports done,
 * failed or cancelled, or when the watch sees the thread end without a message. Finish then waits
 * for the thread before ending the modal loop.
 */
#include "Compare/CompareFilesRunningDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "Compare/CompareFilesThread.h"
#include "Main/Prompter.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "util/NoMemoryText.h"

using fqx::ProgressMessage;

CCompareFilesRunningDlg::CCompareFilesRunningDlg(wxWindow* parent, fqx::MessageBridge& bridge,
                                                 hdx::CompareFileWorkPtr work, fqx::MessageTargetId mainWindow)
    : DialogBase(parent, L"比較しています...", false),
      m_bridge(bridge),
      m_work(std::move(work)),
      m_mainWindow(mainWindow) {
  wxBoxSizer* content = Content();
  m_path = new wxTextCtrl(this, IDC_CURRENT_PATH, L"", wxDefaultPosition, ConvertDialogToPixels(wxSize(-1, 30)),
                          wxTE_MULTILINE | wxTE_READONLY);
  content->Add(m_path, 1, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_bar = new wxGauge(this, IDC_PROGRESS, 100);
  m_percent = new wxStaticText(this, IDC_PERCENT, L"?%", wxDefaultPosition, wxDefaultSize,
                               wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
  m_percent->SetMinSize(ConvertDialogToPixels(wxSize(24, -1)));
  row->Add(m_bar, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(m_percent, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  content->Add(row, 0, wxEXPAND | wxTOP, 8);
  content->Add(MakeButtonRow({{wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 8);
  m_cancel = static_cast<wxButton*>(FindWindow(wxID_CANCEL));
  FinishLayout(wxSize(240, 80));

  // Cancel does not end the dialog; it asks the worker to stop and waits for the end message.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CancelRun(); }, wxID_CANCEL);
  // A close request is vetoed where it can be and treated as Cancel, so closing ends the run the
  // same way.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
    CancelRun();
  });
  Bind(wxEVT_INIT_DIALOG, &CCompareFilesRunningDlg::OnInitDialog, this);
}

CCompareFilesRunningDlg::~CCompareFilesRunningDlg() {
  if (!m_worker) return;
  // Torn down while the run goes on: the worker may wait for a message this
  // thread has to deliver, so keep delivering until it ends.
  std::unique_ptr<CCompareFilesThread> worker = std::move(m_worker);
  worker->Cancel();
  while (!worker->WaitFor(20))
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

void CCompareFilesRunningDlg::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  m_worker = std::make_unique<CCompareFilesThread>(m_bridge, TargetId(), m_work, m_mainWindow);
  m_worker->SetClock(m_clock);
  // If the thread ends without sending an end message, the watch finishes the dialog as cancelled.
  m_watch.Watch(*m_worker, m_bridge, [this] { Finish(wxID_CANCEL); });
  // When Start fails, the watch and the worker are dropped. EndModal is deferred with CallAfter
  // until the modal loop runs.
  if (m_worker->Start()) return;
  m_watch.Stop();
  m_worker.reset();
  CallAfter([this] { EndModal(wxID_CANCEL); });
}

void CCompareFilesRunningDlg::CancelRun() {
  // Cancel is sent to the worker once. Later clicks or close requests only keep the button
  // disabled.
  if (m_worker && !m_cancelled) m_worker->Cancel();
  m_cancelled = true;
  if (m_cancel) m_cancel->Disable();
}

void CCompareFilesRunningDlg::Finish(int result) {
  m_watch.Stop();
  // Moving the worker out empties m_worker first, so OnAppMessage ignores any message that arrives
  // from here on.
  std::unique_ptr<CCompareFilesThread> worker = std::move(m_worker);
  // After the end message or the thread's end: the wait ends.
  worker->Wait();
  const bool outOfMemory = worker->RanOutOfMemory();
  worker.reset();
  // What the run found so far is no result.
  if (outOfMemory) {
    result = wxID_CANCEL;
    hdx::GetPrompter().Message(hdx::kNoMemoryText, L"", hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
  }
  EndModal(result);
}

fqx::MsgResult CCompareFilesRunningDlg::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // Messages before the worker exists, or after Finish, are ignored.
  if (!m_worker) return 0;
  switch (static_cast<ProgressMessage>(msg)) {
    case ProgressMessage::WM_APP_COMPARE_CAPTION:
      SetTitle(reinterpret_cast<const wchar_t*>(lParam));
      break;
    case ProgressMessage::WM_APP_COMPARE_PATH:
      m_path->ChangeValue(reinterpret_cast<const wchar_t*>(lParam));
      break;
    case ProgressMessage::WM_APP_COMPARE_PERCENT: {
      // Values above 100 show as 100, on both the bar and the label.
      const int percent = static_cast<int>(std::min<fqx::MsgWParam>(wParam, 100));
      m_bar->SetValue(percent);
      m_percent->SetLabelText(wxString::Format(L"%d%%", percent));
      break;
    }
    case ProgressMessage::WM_APP_WORKER_DONE:
      Finish(wxID_OK);
      break;
    case ProgressMessage::WM_APP_WORKER_FAILED:
    case ProgressMessage::WM_APP_WORKER_CANCELLED:
      Finish(wxID_CANCEL);
      break;
    default:
      break;
  }
  return 0;
}
