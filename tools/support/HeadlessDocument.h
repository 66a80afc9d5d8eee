// Opens and saves catalog documents without a display: the same workers the
// loading and saving dialogs run, one after the other, the calling thread
// playing the UI thread. Installed as the document's dialogs for as long as
// it lives.
#pragma once

#include <string>

#include "SaveLoad/DocumentFileDialogs.h"
#include "SaveLoad/DocumentFileService.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdxtool {

class HeadlessDocumentFile : public hdx::DocumentFileDialogs, public fqx::MessageTarget {
 public:
  HeadlessDocumentFile();
  ~HeadlessDocumentFile() override;

  bool RunLoading(HDXDoc& doc, const std::wstring& path) override;
  bool RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                 hdx::ThumbChunkSource* thumbs) override;
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

 private:
  // Runs the worker to its final message; true when it reported done.
  bool RunToEnd(fqx::FqxMfcThread& worker);

  fqx::HeadlessBridge m_bridge;
  hdx::DocumentFileDialogs* m_previous;
  int m_ended = 0;
};

}  // namespace hdxtool
