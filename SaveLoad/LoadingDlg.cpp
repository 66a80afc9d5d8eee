/*
 * Runs the catalog reader on a worker thread while this modal dialog shows its progress.
 * OnInitDialog copies what the document set into the job, starts the reader and watches it.
 * Progress and end messages arrive through OnAppMessage, and Finish takes the reader's status,
 * releases it and ends the dialog. The destructor stops and waits for a reader still held, so none
 * is left running once the dialog is gone.
 */
#include "SaveLoad/LoadingDlg.h"

#include <wx/gauge.h>

#include <algorithm>

#include "SaveLoad/CatalogFileWorker.h"
#include "SaveLoad/ReadCatalog.h"
#include "libfqx/thread/fqx_app_messages.h"

using fqx::ProgressMessage;

CLoadingDlg::CLoadingDlg(wxWindow* parent, fqx::MessageBridge& bridge)
    : CatalogProgressDlg(parent, bridge, L"読み込んでいます", IDC_PROGRESS_TOTAL, IDC_PROGRESS_STEP, 184) {
  SetCancelFlag(&m_job.cancel);
  // Loading uses only the total bar; step messages still set the hidden bar.
  m_step->Hide();
  Bind(wxEVT_INIT_DIALOG, &CLoadingDlg::OnInitDialog, this);
}

CLoadingDlg::~CLoadingDlg() {
  if (m_reader) m_reader->StopAndWait();
}

void CLoadingDlg::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  ResetBars();
  // Copied here, not in the constructor, because the document sets these fields after constructing
  // the dialog and before it runs.
  m_job.document = m_document;
  m_job.path = m_path;
  m_job.bodyOffset = m_bodyOffset;
  m_job.bridge = &m_bridge;
  m_job.target = TargetId();
  m_job.thumbs = m_thumbs;
  m_reader = std::make_unique<CLoadCatalogThread>(m_job);
  m_watch.Watch(*m_reader, m_bridge, [this] { Finish(); });
  // When the thread cannot start, the outcome is NoMemory, and EndModal is deferred with CallAfter
  // until initialisation is over.
  if (!m_reader->Start()) {
    m_watch.Stop();
    m_reader.reset();
    m_status.code = hdx::CatalogFileCode::NoMemory;
    CallAfter([this] { EndModal(wxID_CANCEL); });
  }
}

void CLoadingDlg::Finish() {
  // Both the watch and the end message lead here; the first call releases the reader, so a second
  // one returns at once.
  if (!m_reader) return;
  m_watch.Stop();
  m_reader->Wait();
  m_status = hdx::EndedStatus(*m_reader, m_reader->Status());
  m_reader.reset();
  EndModal(m_status.ok() ? wxID_OK : wxID_CANCEL);
}

fqx::MsgResult CLoadingDlg::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) {
  // A bar value outside 0..100 is pinned to its range, e.g. 150 shows as 100.
  const int value = std::clamp(static_cast<int>(wParam), 0, 100);
  switch (static_cast<ProgressMessage>(msg)) {
    case ProgressMessage::WM_APP_WORKER_DONE:
    case ProgressMessage::WM_APP_WORKER_FAILED:
      // The message tells what the reader's status holds.
      Finish();
      break;
    case ProgressMessage::WM_APP_PROGRESS_TOTAL:
      m_total->SetValue(value);
      break;
    case ProgressMessage::WM_APP_PROGRESS_STEP:
      m_step->SetValue(value);
      break;
    default:
      break;
  }
  return 0;
}
