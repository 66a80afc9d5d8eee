// The modal making dialog: starts the build engine once it is shown, shows
// the counters, the current task, both bars and the current path as the
// engine reports, and ends when the engine's final message arrives (or its
// thread's end, when that message found no memory), after the worker has
// ended and the engine has been released.
//
// Results: wxID_OK when the run completed; wxID_CANCEL when the user
// cancelled; kMakingFailed when a task failed or memory ran out, after the
// failure has been shown to the user. Every way of closing (the button,
// Escape, the close box) cancels the run and leaves the dialog up until the
// engine ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libfqx/thread/fqx_message_target.h"
#include "ui/DialogBase.h"
#include "ui/WorkerEndWatch.h"

class CMakeCatalogThread2;
class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

class CMakingCatalogDlg : public DialogBase, public fqx::MessageTarget {
 public:
  enum : int {
    IDC_PROGRESS_TOTAL = 1262,
    IDC_TOTAL_PERCENT = 1289,
    IDC_FOLDER_COUNT = 1069,
    IDC_FILE_COUNT = 1070,
    IDC_TASK_LABEL = 1071,
    IDC_PROGRESS_TASK = 1263,
    IDC_TASK_PERCENT = 1290,
    IDC_STEP_LABEL = 1287,
    IDC_CURRENT_PATH = 1291,
  };
  static constexpr int kMakingFailed = wxID_ABORT;

  // `engine` holds its tasks and filled context; the dialog owns it from
  // now on. `update`: an existing catalog is re-scanned.
  CMakingCatalogDlg(wxWindow* parent, std::shared_ptr<CMakeCatalogThread2> engine, bool update);
  ~CMakingCatalogDlg() override;

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // Asks the engine to stop; the dialog ends when the engine has.
  void CancelRun();
  // The failure text and message shown for kMakingFailed, empty otherwise.
  const std::wstring& FailureMessage() const { return m_failureMessage; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void ShowProgress();
  void Finish();

  std::shared_ptr<CMakeCatalogThread2> m_engine;
  hdx::WorkerEndWatch m_watch{*this};
  bool m_update;
  std::wstring m_failureMessage;
  wxGauge* m_total = nullptr;
  wxStaticText* m_totalPercent = nullptr;
  wxStaticText* m_folders = nullptr;
  wxStaticText* m_files = nullptr;
  wxStaticText* m_taskLabel = nullptr;
  wxGauge* m_task = nullptr;
  wxStaticText* m_taskPercent = nullptr;
  wxStaticText* m_stepLabel = nullptr;
  wxTextCtrl* m_path = nullptr;
  wxButton* m_cancel = nullptr;
};
