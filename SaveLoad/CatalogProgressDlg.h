// The base of the saving and loading dialogs: the group "全体の進行状況"
// with a bar for the whole job over one for the current step, both 0 to
// 100, and a Cancel button. Workers end the dialog: Cancel, Escape and
// closing the window only ask them to stop (through the job's flag), and
// the dialog stays until their final message, or their thread's end when
// that message found no memory (m_watch). A derived dialog starts its
// workers on wxEVT_INIT_DIALOG and takes their messages through the bridge.
#pragma once

#include <atomic>

#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "ui/DialogBase.h"
#include "ui/WorkerEndWatch.h"

class wxGauge;

namespace hdx {

class CatalogProgressDlg : public DialogBase, public fqx::MessageTarget {
 public:
  int GetTotalPosition() const;
  // The user asked the job to stop.
  bool CancelRequested() const { return m_cancelRequested; }

 protected:
  // `bridge` must outlive the dialog; the bars get the ids given, the
  // dialog at least `width` dialog units across.
  CatalogProgressDlg(wxWindow* parent, fqx::MessageBridge& bridge, const wchar_t* title, int totalId, int stepId,
                     int width);

  // The flag Cancel sets: the derived dialog's job holds it.
  void SetCancelFlag(std::atomic<bool>* cancel) { m_cancel = cancel; }

  // Both bars back to 0 of 100.
  void ResetBars();

  fqx::MessageBridge& m_bridge;
  WorkerEndWatch m_watch{*this};
  wxGauge* m_total = nullptr;
  wxGauge* m_step = nullptr;

 private:
  void OnCancel();

  std::atomic<bool>* m_cancel = nullptr;
  bool m_cancelRequested = false;
};

}  // namespace hdx
