/*
 * Runs the save as two worker threads in turn, a writer and then a compressor, both sharing m_job
 * for paths, the cancel flag and the step factor. The watcher and the workers' end messages both
 * lead to WorkerEnded, which collects the finished worker's status and then starts the next phase
 * or ends the dialog. OnAppMessage turns progress messages into the two bars: the step bar shows
 * the message value, and the total bar is rebuilt from m_base and the writer's step factor.
 */
#include "SaveLoad/SavingDlg.h"

#include <wx/gauge.h>

#include <algorithm>

#include "Main/LibraryLog.h"
#include "SaveLoad/CatalogFileWorker.h"
#include "SaveLoad/CompressCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"

namespace {

using fqx::ProgressMessage;

void Trace(const wchar_t* line) { hdx::LibraryLogLine(LOG_CHANNEL_TRACE, line); }

}  // namespace

CSavingDlg::CSavingDlg(wxWindow* parent, fqx::MessageBridge& bridge)
    : CatalogProgressDlg(parent, bridge, L"保存しています", IDC_PROGRESS_TOTAL, IDC_PROGRESS_STEP, 186) {
  // The cancel flag lives in m_job, so a cancel in the dialog reaches whichever worker runs.
  SetCancelFlag(&m_job.cancel);
  Bind(wxEVT_INIT_DIALOG, &CSavingDlg::OnInitDialog, this);
}

CSavingDlg::~CSavingDlg() {
  // A dialog torn down early still leaves no thread behind.
  if (m_writer) m_writer->StopAndWait();
  if (m_compress) m_compress->StopAndWait();
}

// Example: base 50, factor 0.25 (four catalogs) and step 40 give 50 + 10 = 60; the fractional part
// is cut off before adding.
int CSavingDlg::WholeJobPosition(int base, double factor, int stepPercent) {
  return base + static_cast<int>(static_cast<int64_t>(factor * stepPercent));
}

int CSavingDlg::GetStepPosition() const { return m_step->GetValue(); }

void CSavingDlg::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  ResetBars();
  m_base = 0;
  m_job.document = m_document;
  m_job.tempPath = m_tempPath;
  m_job.targetPath = m_targetPath;
  m_job.bridge = &m_bridge;
  m_job.target = TargetId();
  m_job.thumbs = m_thumbs;
  Trace(L"hdx.SavingDlg> Write catalog thread running...");
  m_phase = 1;
  // Phase 1 is set before the start, so WorkerEnded knows that compression comes next.
  StartWriter();
}

void CSavingDlg::StartWriter() {
  m_writer = std::make_unique<CWriteCatalogThread>(m_job);
  m_watch.Watch(*m_writer, m_bridge, [this] { WorkerEnded(); });
  if (m_writer->Start()) return;
  m_watch.Stop();
  m_writer.reset();
  m_status.code = hdx::CatalogFileCode::NoMemory;
  // Ending is deferred until after the init handler returns, whereas StartCompression, which runs
  // later, ends the dialog directly.
  CallAfter([this] { EndModal(wxID_CANCEL); });
}

void CSavingDlg::StartCompression() {
  m_compress = std::make_unique<CCompressThread>(m_job);
  m_watch.Watch(*m_compress, m_bridge, [this] { WorkerEnded(); });
  if (m_compress->Start()) return;
  m_watch.Stop();
  m_compress.reset();
  m_status.code = hdx::CatalogFileCode::NoMemory;
  EndModal(wxID_CANCEL);
}

void CSavingDlg::WorkerEnded() {
  // The watcher and the end message can both arrive; the second call finds no worker left and does
  // nothing.
  if (!m_writer && !m_compress) return;
  m_watch.Stop();
  Trace(m_phase == 1 ? L"hdx.SavingDlg> Write catalog thread waiting..."
                     : L"hdx.SavingDlg> Compress catalog thread waiting...");
  FinishWorker();
  // A failure ends first, then a finished compression ends with OK even if cancel was pressed; a
  // cancel is honoured only between the phases.
  if (!m_status.ok()) {
    EndModal(wxID_CANCEL);
  } else if (m_phase == 2) {
    Trace(L"hdx.SavingDlg> Complete.");
    EndModal(wxID_OK);
  } else if (CancelRequested()) {
    // Nothing was written yet: the target stays as it was.
    m_status.code = hdx::CatalogFileCode::Cancelled;
    EndModal(wxID_CANCEL);
  } else {
    Trace(L"hdx.SavingDlg> Compress catalog thread running...");
    m_phase = 2;
    // The compression reports its own totals, so the bar and the base restart at zero.
    m_total->SetValue(0);
    m_base = 0;
    StartCompression();
  }
}

void CSavingDlg::FinishWorker() {
  if (m_writer) {
    m_writer->Wait();
    // Exactly one worker is set at a time; its outcome replaces any earlier status.
    m_status = hdx::EndedStatus(*m_writer, m_writer->Status());
    m_writer.reset();  // closes the temporary file before anyone reads it
  }
  if (m_compress) {
    m_compress->Wait();
    m_status = hdx::EndedStatus(*m_compress, m_compress->Status());
    m_compress.reset();
  }
}

fqx::MsgResult CSavingDlg::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) {
  const int value = static_cast<int>(wParam);
  switch (static_cast<ProgressMessage>(msg)) {
    case ProgressMessage::WM_APP_WORKER_DONE:
    case ProgressMessage::WM_APP_WORKER_FAILED:
      // The message tells what the worker's status holds.
      WorkerEnded();
      break;
    case ProgressMessage::WM_APP_PROGRESS_TOTAL:
      m_total->SetValue(std::clamp(value, 0, 100));
      // The raw value is kept as the base for the whole-job position, unclamped.
      m_base = value;
      break;
    case ProgressMessage::WM_APP_PROGRESS_STEP: {
      m_step->SetValue(std::clamp(value, 0, 100));
      const double factor = m_job.stepFactor.load();
      // A factor of zero, stored when there are no catalogs, leaves the total bar unchanged by
      // step messages.
      if (factor > 0) m_total->SetValue(std::clamp(WholeJobPosition(m_base, factor, value), 0, 100));
      break;
    }
    default:
      break;
  }
  return 0;
}
