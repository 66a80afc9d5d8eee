// The progress dialogs of the searches: the keyword and query searches show
// the catalog being searched and the hits so far ("検索しています",
// template 173); the narrowing shows only "しばらくお待ちください..."
// (template 229). Each starts its worker once it is shown and ends when the
// worker's final message arrives, after the worker has ended: wxID_OK when
// it ran to its end, wxID_CANCEL after a cancel or a failure. A worker whose
// final message found no memory failed: its thread's end ends the dialog
// then. Every way of
// closing (the button, Escape, the close box) cancels the run and disables
// the button; the dialog stays up until the worker stops. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "libfqx/thread/fqx_mfc_thread.h"
#include "ui/DialogBase.h"
#include "ui/WorkerEndWatch.h"

class wxButton;
class wxStaticText;

class CSearchProgressDlg : public DialogBase, public fqx::MessageTarget {
 public:
  enum : int { IDC_CATALOG = 1072, IDC_NAME = 1073, IDC_HIT_COUNT = 1074 };
  enum class Look { kCounters, kPleaseWait };

  // Makes the worker when the dialog opens; it reports to `dialog` through
  // `bridge`. A null worker ends the dialog with wxID_CANCEL.
  using WorkerFactory =
      std::function<std::unique_ptr<fqx::FqxMfcThread>(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog)>;

  // `bridge` must outlive the dialog.
  CSearchProgressDlg(wxWindow* parent, fqx::MessageBridge& bridge, Look look, WorkerFactory factory);
  ~CSearchProgressDlg() override;

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // Sets the worker's cancel flag once and disables Cancel; without a
  // running worker the dialog simply closes.
  void CancelRun();
  // The count of the last WM_APP_SEARCH_HIT_COUNT.
  uint32_t LastHitCount() const { return m_lastHitCount; }

 protected:
  // Where WM_APP_SEARCH_CATALOG_NAME finds the name to show.
  void SetCatalogNameSource(std::function<std::wstring()> source) { m_catalogName = std::move(source); }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void Finish(int result);

  fqx::MessageBridge& m_bridge;
  WorkerFactory m_factory;
  std::function<std::wstring()> m_catalogName;
  std::unique_ptr<fqx::FqxMfcThread> m_worker;
  hdx::WorkerEndWatch m_watch{*this};
  bool m_cancelled = false;
  uint32_t m_lastHitCount = 0;
  wxStaticText* m_catalog = nullptr;
  wxStaticText* m_hits = nullptr;
  wxButton* m_cancel = nullptr;
};
