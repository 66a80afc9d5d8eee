// The comparison's progress dialog: starts the worker once it is shown,
// shows its caption, the path it works on and its percent, and ends when
// the worker's final message arrives, after the worker has ended: wxID_OK
// when it finished, wxID_CANCEL after a cancel or a failure. A worker whose
// final message found no memory failed: its thread's end ends the dialog
// then. A run that ran out of memory says so through the prompter first.
// Every way of closing (the
// button, Escape, the close box) cancels the run and disables the button;
// the dialog stays up until the worker stops. UI thread only.
#pragma once

#include <memory>

#include "Compare/CompareFileWork.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "ui/DialogBase.h"
#include "ui/WorkerEndWatch.h"

class CCompareFilesThread;
class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

namespace platform {
class TickClock;
}

class CCompareFilesRunningDlg : public DialogBase, public fqx::MessageTarget {
 public:
  enum : int { IDD = 319, IDC_CURRENT_PATH = 1298, IDC_PROGRESS = 1299, IDC_PERCENT = 1300 };

  // `bridge` must outlive the dialog; `mainWindow` (0 for none) is told to
  // show the log lines of folders and files that could not be read.
  CCompareFilesRunningDlg(wxWindow* parent, fqx::MessageBridge& bridge, hdx::CompareFileWorkPtr work,
                          fqx::MessageTargetId mainWindow = 0);
  ~CCompareFilesRunningDlg() override;

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // Sets the worker's cancel flag once and disables Cancel.
  void CancelRun();
  // The worker's throttling clock, before the dialog is shown.
  void SetClock(const platform::TickClock* clock) { m_clock = clock; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void Finish(int result);

  fqx::MessageBridge& m_bridge;
  hdx::CompareFileWorkPtr m_work;
  fqx::MessageTargetId m_mainWindow;
  const platform::TickClock* m_clock = nullptr;
  std::unique_ptr<CCompareFilesThread> m_worker;
  hdx::WorkerEndWatch m_watch{*this};
  bool m_cancelled = false;
  wxTextCtrl* m_path = nullptr;
  wxGauge* m_bar = nullptr;
  wxStaticText* m_percent = nullptr;
  wxButton* m_cancel = nullptr;
};
