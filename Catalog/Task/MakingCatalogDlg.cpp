/*
 * Builds and drives the modal progress window for one catalog build. The constructor lays out the
 * counters, the two bars, the task box and the path box, and routes every way of closing to
 * CancelRun. OnInitDialog arms a watch that calls Finish when the worker thread ends, then starts
 * the engine. While the run goes on, OnAppMessage turns the engine's task-begin and progress
 * messages into label and bar updates, and its done or failed message into Finish. Finish waits
 * for the worker, releases the engine and ends the modal loop. After that, the handlers find no
 * engine and do nothing.
 */
#include "Catalog/Task/MakingCatalogDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/MakingCatalogProgress.h"
#include "Main/Prompter.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "util/NoMemoryText.h"

namespace {

using fqx::ProgressMessage;

// Creates a 0–100 gauge that takes the row's spare width, with a right-aligned percent label after
// it. Both are handed back through the out-pointers so the caller keeps them as members. The label
// starts as "?%", does not resize itself, and gets a minimum width in dialog units so it scales
// with the font.
wxSizer* BarRow(wxWindow* parent, wxGauge** bar, int barId, wxStaticText** percent, int percentId) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  *bar = new wxGauge(parent, barId, 100);
  *percent = new wxStaticText(parent, percentId, L"?%", wxDefaultPosition, wxDefaultSize,
                              wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
  (*percent)->SetMinSize(parent->ConvertDialogToPixels(wxSize(24, -1)));
  row->Add(*bar, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(*percent, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  return row;
}

}  // namespace

CMakingCatalogDlg::CMakingCatalogDlg(wxWindow* parent, std::shared_ptr<CMakeCatalogThread2> engine, bool update)
    : DialogBase(parent, L"カタログを作成しています", false), m_engine(std::move(engine)), m_update(update) {
  wxBoxSizer* content = Content();
  content->Add(new wxStaticText(this, wxID_ANY, L"しばらくお待ちください..."), 0, wxBOTTOM, 6);
  // The overall bar sits above the counters, and the current task's bar sits inside the task box
  // below them.
  content->Add(BarRow(this, &m_total, IDC_PROGRESS_TOTAL, &m_totalPercent, IDC_TOTAL_PERCENT), 0, wxEXPAND);

  auto* counters = new wxFlexGridSizer(2, 4, 6);
  counters->Add(new wxStaticText(this, wxID_ANY, L"フォルダ数:"));
  m_folders = new wxStaticText(this, IDC_FOLDER_COUNT, L"0");
  counters->Add(m_folders);
  counters->Add(new wxStaticText(this, wxID_ANY, L"ファイル数:"));
  m_files = new wxStaticText(this, IDC_FILE_COUNT, L"0");
  counters->Add(m_files);
  content->Add(counters, 0, wxTOP | wxBOTTOM, 8);

  auto* task = new wxStaticBoxSizer(wxVERTICAL, this, L"Task");
  // The task box's children are parented to the static box itself rather than to the dialog, as
  // wxStaticBoxSizer expects.
  wxWindow* box = task->GetStaticBox();
  m_taskLabel = new wxStaticText(box, IDC_TASK_LABEL, L"", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
  task->Add(m_taskLabel, 0, wxEXPAND | wxALL, 4);
  task->Add(BarRow(box, &m_task, IDC_PROGRESS_TASK, &m_taskPercent, IDC_TASK_PERCENT), 0, wxEXPAND | wxALL, 4);
  m_stepLabel = new wxStaticText(box, IDC_STEP_LABEL, L"", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
  task->Add(m_stepLabel, 0, wxEXPAND | wxALL, 4);
  // The path box is 30 dialog units tall and read-only, and it is the only child of the task box
  // that takes spare height.
  m_path = new wxTextCtrl(box, IDC_CURRENT_PATH, L"", wxDefaultPosition, ConvertDialogToPixels(wxSize(-1, 30)),
                          wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
  task->Add(m_path, 1, wxEXPAND | wxALL, 4);
  content->Add(task, 1, wxEXPAND);
  content->Add(MakeButtonRow({{wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 8);
  // The Cancel button is looked up by its id in the button row; CancelRun tolerates a null result.
  m_cancel = static_cast<wxButton*>(FindWindow(wxID_CANCEL));
  FinishLayout(wxSize(240, 150));

  // Every way of closing asks the engine to stop; only its end (its final
  // message, or its thread's end) ends the dialog.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CancelRun(); }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    // Only a close that can be vetoed is vetoed; a forced close still cancels the run, and the
    // destructor then waits for it.
    if (event.CanVeto()) event.Veto();
    CancelRun();
  });
  Bind(wxEVT_INIT_DIALOG, &CMakingCatalogDlg::OnInitDialog, this);
}

// With no engine left, the run has already ended through Finish, or it never started.
CMakingCatalogDlg::~CMakingCatalogDlg() {
  if (!m_engine) return;
  // Torn down while the run goes on: the worker may be waiting for a
  // message this thread has to deliver, so keep delivering (the handlers
  // see no engine and do nothing) until it ends.
  std::shared_ptr<CMakeCatalogThread2> engine = std::move(m_engine);
  // m_engine is empty from here on, so the messages pumped below reach OnAppMessage and return at
  // once. WaitFor(20) is polled so that pending events are delivered between waits.
  engine->Cancel();
  while (!engine->WaitFor(20))
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

void CMakingCatalogDlg::OnInitDialog(wxInitDialogEvent& event) {
  // Skip lets the base class's own init handling run as well.
  event.Skip();
  m_folders->SetLabelText(L"0");
  m_files->SetLabelText(L"0");
  if (m_update) SetTitle(L"カタログを更新しています");
  if (m_engine) {
    // The watch is armed before Start, so it covers the worker from its first moment; if Start
    // fails, the watch is stopped again.
    m_watch.Watch(*m_engine, m_engine->Bridge(), [this] { Finish(); });
    if (m_engine->Start(TargetId())) return;
    m_watch.Stop();
  }
  // This is reached with no engine or a failed Start; the failure text then has an empty reason,
  // so it is just the headline.
  m_engine.reset();
  m_failureMessage = hdx::MakingFailureMessage(m_update, L"");
  // The message box and EndModal are deferred with CallAfter so they run from the event loop
  // rather than inside the init event.
  CallAfter([this] {
    hdx::GetPrompter().Message(m_failureMessage, L"Error", hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
    EndModal(kMakingFailed);
  });
}

void CMakingCatalogDlg::CancelRun() {
  if (m_engine) m_engine->Cancel();
  // Disabling the button shows that the request is pending; the dialog stays up until the engine
  // ends.
  if (m_cancel) m_cancel->Disable();
}

void CMakingCatalogDlg::ShowProgress() {
  const hdx::MakingCatalogProgress p = hdx::ReadMakingProgress(*m_engine);
  m_folders->SetLabelText(p.folders);
  m_files->SetLabelText(p.files);
  // The engine's percents are clamped because both gauges were created with a range of 100.
  m_task->SetValue(std::clamp(p.taskPercent, 0, 100));
  m_taskPercent->SetLabelText(p.taskPercentText);
  m_total->SetValue(std::clamp(p.overall, 0, 100));
  m_totalPercent->SetLabelText(p.overallText);
  m_stepLabel->SetLabelText(p.stepLabel);
  // The path box is rewritten only when the text differs, and ChangeValue does so without sending
  // a text event.
  if (m_path->GetValue() != p.path) m_path->ChangeValue(p.path);
}

void CMakingCatalogDlg::Finish() {
  // The watch is stopped first so it will not call Finish again. The engine is moved out so every
  // handler sees none.
  m_watch.Stop();
  std::shared_ptr<CMakeCatalogThread2> engine = std::move(m_engine);
  // Wait blocks until the worker has ended, so the outcome and the failure text read below are
  // final.
  engine->Wait();
  CMakeCatalogThread2::Outcome outcome = engine->GetOutcome();
  std::wstring reason = engine->GetFailure();
  // Its report may not have managed to record it.
  if (engine->RanOutOfMemory()) {
    outcome = CMakeCatalogThread2::Outcome::Failed;
    reason = hdx::kNoMemoryText;
  }
  engine.reset();
  // Completed gives wxID_OK, Failed shows the message and gives kMakingFailed, and any other
  // outcome counts as a cancel.
  if (outcome == CMakeCatalogThread2::Outcome::Completed) {
    EndModal(wxID_OK);
  } else if (outcome == CMakeCatalogThread2::Outcome::Failed) {
    m_failureMessage = hdx::MakingFailureMessage(m_update, reason);
    hdx::GetPrompter().Message(m_failureMessage, L"Error", hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
    EndModal(kMakingFailed);
  } else {
    EndModal(wxID_CANCEL);
  }
}

// Messages are ignored once the engine is gone, so messages still queued from a finished or
// torn-down run do nothing.
fqx::MsgResult CMakingCatalogDlg::OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) {
  if (!m_engine) return 0;
  switch (static_cast<ProgressMessage>(msg)) {
    case ProgressMessage::WM_APP_MAKE_TASK_BEGIN:
      // The task label changes only when a task begins; progress messages refresh everything else.
      m_taskLabel->SetLabelText(m_engine->GetCurrentLabel());
      break;
    case ProgressMessage::WM_APP_MAKE_TASK_PROGRESS:
      ShowProgress();
      break;
    case ProgressMessage::WM_APP_WORKER_DONE:
    case ProgressMessage::WM_APP_WORKER_FAILED:
      // Nothing is sent after these, so the wait ends.
      Finish();
      break;
    default:
      break;
  }
  return 0;
}
