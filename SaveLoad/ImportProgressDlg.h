// The import progress dialog: starts the worker, moves its bar as the
// worker reports, and on the worker's end message (or its thread's end,
// when that message found no memory) waits for it and either hands the
// imported catalogs to the document (ends with wxID_OK), or reports
// "インポートに失敗しました。" with the reason (wxID_CANCEL), or, after a
// cancel, ends with wxID_CANCEL silently. Cancel and closing the window
// only ask the worker to stop; the dialog stays until it has.
#pragma once

#include <cstddef>
#include <memory>

#include "SaveLoad/ImportThread.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "ui/DialogBase.h"
#include "ui/WorkerEndWatch.h"

class HDXDoc;
class wxGauge;

class CImportProgressDlg : public DialogBase, public fqx::MessageTarget {
 public:
  enum : int { IDC_PROGRESS = 1120 };

  // `bridge` and `document` must outlive the dialog.
  CImportProgressDlg(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& document);
  ~CImportProgressDlg() override;

  // Made with this dialog as owner (Owner()) before the dialog runs.
  std::shared_ptr<hdx::ImportThread> m_worker;
  hdx::ImportOwner Owner();

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  int GetPosition() const;
  // The number of catalogs handed to the document (after wxID_OK).
  size_t HandedOver() const { return m_handedOver; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnCancel();
  // Once the worker has ended.
  void Finish();

  fqx::MessageBridge& m_bridge;
  hdx::WorkerEndWatch m_watch{*this};
  bool m_ended = false;
  HDXDoc& m_document;
  wxGauge* m_gauge = nullptr;
  size_t m_handedOver = 0;
};
