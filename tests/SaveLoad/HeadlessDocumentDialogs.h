// The loading and saving dialogs without windows: the same workers, run
// one after the other as CLoadingDlg and CSavingDlg run them, reporting
// through the headless bridge that the test thread pumps. Installed for
// as long as it lives.
#pragma once

#include <functional>
#include <string>

#include "SaveLoad/DocumentFileDialogs.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdxtest {

class HeadlessDocumentDialogs : public hdx::DocumentFileDialogs, public fqx::MessageTarget {
 public:
  explicit HeadlessDocumentDialogs(fqx::HeadlessBridge& bridge);
  ~HeadlessDocumentDialogs() override;

  bool RunLoading(HDXDoc& doc, const std::wstring& path) override;
  bool RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                 hdx::ThumbChunkSource* thumbs) override;
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // Around the compression step, so a test can make it fail.
  std::function<void()> beforeCompression;
  std::function<void()> afterCompression;
  int loads = 0;
  int saves = 0;

 private:
  // Runs the worker to its final message; true when it reported done.
  bool RunToEnd(fqx::FqxMfcThread& worker);

  fqx::HeadlessBridge& m_bridge;
  hdx::DocumentFileDialogs* m_previous;
  int m_ended = 0;
};

}  // namespace hdxtest
