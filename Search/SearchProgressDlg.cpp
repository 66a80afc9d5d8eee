/*
 * A modal progress dialog that owns one worker thread for its run. OnInitDialog builds the worker
 * from the factory, arms the end watch and starts the thread. OnAppMessage updates the labels and
 * calls Finish on the worker's final message; the watch calls Finish with cancel if the thread
 * ends without one. The button and the close box both go through CancelRun, which never closes the
 * dialog while a worker exists.
 */
#include "Search/SearchProgressDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "libfqx/text/fqx_format.h"
#include "libfqx/thread/fqx_app_messages.h"

using fqx::ProgressMessage;

namespace {

// The caption's minimum width of 30 dialog units lines up the values of stacked rows; the value
// label neither auto-resizes nor grows the dialog, and it ellipsizes long text at the end.
wxStaticText* AddLabelledText(wxWindow* parent, wxSizer* sizer, const wchar_t* label, int id) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* caption = new wxStaticText(parent, wxID_ANY, label);
  caption->SetMinSize(parent->ConvertDialogToPixels(wxSize(30, -1)));
  auto* text =
      new wxStaticText(parent, id, L"", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  row->Add(caption, 0, wxALIGN_CENTER_VERTICAL);
  row->Add(text, 1, wxALIGN_CENTER_VERTICAL);
  sizer->Add(row, 0, wxEXPAND | wxBOTTOM, 4);
  return text;
}

}  // namespace

CSearchProgressDlg::CSearchProgressDlg(wxWindow* parent, fqx::MessageBridge& bridge, Look look, WorkerFactory factory)
    : DialogBase(parent, L"検索しています", false), m_bridge(bridge), m_factory(std::move(factory)) {
  wxBoxSizer* content = Content();
  if (look == Look::kCounters) {
    m_catalog = AddLabelledText(this, content, L"カタログ:", IDC_CATALOG);
    AddLabelledText(this, content, L"名前:", IDC_NAME);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, L"検索一致");
    m_hits = new wxStaticText(group->GetStaticBox(), IDC_HIT_COUNT, L"", wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE);
    group->Add(m_hits, 0, wxEXPAND | wxALL, 4);
    content->Add(group, 0, wxEXPAND);
  } else {
    content->Add(new wxStaticText(this, wxID_ANY, L"しばらくお待ちください..."), 0, wxALL, 8);
  }
  content->Add(MakeButtonRow({{wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 8);
  // m_cancel stays null if no window has this id; CancelRun checks for that before disabling it.
  m_cancel = static_cast<wxButton*>(FindWindow(wxID_CANCEL));
  FinishLayout(look == Look::kCounters ? wxSize(200, 90) : wxSize(160, 40));

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { CancelRun(); }, wxID_CANCEL);
  // Vetoing keeps the dialog up, so the close box becomes a cancel request; a close that cannot be
  // vetoed still cancels.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
    CancelRun();
  });
  Bind(wxEVT_INIT_DIALOG, &CSearchProgressDlg::OnInitDialog, this);
}

CSearchProgressDlg::~CSearchProgressDlg() {
  if (!m_worker) return;
  // Torn down while the run goes on: the worker may wait for a Send this
  // thread has to deliver, so keep delivering until it ends.
  std::unique_ptr<fqx::FqxMfcThread> worker = std::move(m_worker);
  worker->RequestCancel();
  while (!worker->WaitFor(20))
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

void CSearchProgressDlg::OnInitDialog(wxInitDialogEvent& event) {
  // Skip lets the base class still run its own dialog initialisation.
  event.Skip();
  m_lastHitCount = 0;
  // The worker gets this dialog's own target id, so its messages come back to OnAppMessage here.
  m_worker = m_factory ? m_factory(m_bridge, TargetId()) : nullptr;
  if (m_worker) {
    m_watch.Watch(*m_worker, m_bridge, [this] { Finish(wxID_CANCEL); });
    // On a successful start the dialog stays up; if the start fails, the watch is disarmed and the
    // dialog closes below.
    if (m_worker->Start()) return;
    m_watch.Stop();
  }
  m_worker.reset();
  // EndModal is deferred with CallAfter so it runs after this handler has returned.
  CallAfter([this] { EndModal(wxID_CANCEL); });
}

void CSearchProgressDlg::CancelRun() {
  if (!m_worker) {
    if (IsModal()) EndModal(wxID_CANCEL);
    return;
  }
  // m_cancelled makes RequestCancel happen once, however many close paths fire.
  if (!m_cancelled) m_worker->RequestCancel();
  m_cancelled = true;
  if (m_cancel) m_cancel->Disable();
}

void CSearchProgressDlg::Finish(int result) {
  m_watch.Stop();
  // Taken out of the member first, so any message handled after this sees no worker and is
  // ignored.
  std::unique_ptr<fqx::FqxMfcThread> worker = std::move(m_worker);
  // After the final message or the thread's end: the wait ends.
  worker->Wait();
  worker.reset();
  EndModal(result);
}

fqx::MsgResult CSearchProgressDlg::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) {
  // With no worker, before the start or after Finish, late messages change nothing.
  if (!m_worker) return 0;
  switch (static_cast<ProgressMessage>(msg)) {
    case ProgressMessage::WM_APP_SEARCH_CATALOG_NAME:
      // The shown name comes from the source a subclass set; the message's parameters are not
      // read.
      if (m_catalog && m_catalogName) m_catalog->SetLabelText(m_catalogName());
      break;
    case ProgressMessage::WM_APP_SEARCH_HIT_COUNT:
      // The count travels in wParam, cut to 32 bits; 42 shows as "42個".
      m_lastHitCount = static_cast<uint32_t>(wParam);
      if (m_hits) m_hits->SetLabelText(fqx::FormatString(L"%u個", m_lastHitCount));
      break;
    case ProgressMessage::WM_APP_WORKER_DONE:
      Finish(wxID_OK);
      break;
    case ProgressMessage::WM_APP_WORKER_FAILED:
      Finish(wxID_CANCEL);
      break;
    default:
      break;
  }
  return 0;
}
