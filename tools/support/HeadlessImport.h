// Runs an import worker to its end without a display, as its progress
// dialog would: the calling thread plays the UI thread, the worker's
// percents are taken and its end message awaited, and on success the
// catalogs are handed to the document exactly as the dialog hands them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "SaveLoad/ImportThread.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "libfqx/thread/fqx_message_target.h"

class HDXDoc;

namespace hdxtool {

// The importers by the names the tool takes: "csv", "csv-tab", "html",
// "mediastencil", "vcd"; null for another name.
std::shared_ptr<hdx::ImportThread> MakeImportWorker(const std::string& kind, const hdx::ImportOwner& owner, HDXDoc* doc,
                                                    const std::wstring& path);

class HeadlessImport : public fqx::MessageTarget {
 public:
  HeadlessImport() = default;
  ~HeadlessImport() override { m_bridge.Close(); }

  hdx::ImportOwner Owner() { return {&m_bridge, TargetId()}; }
  // Runs `worker` (made with Owner()) and hands its catalogs to `doc` when
  // it succeeded; false when it failed or was cancelled.
  bool Run(hdx::ImportThread& worker, HDXDoc& doc);
  size_t Catalogs() const { return m_catalogs; }
  int LastPercent() const { return m_percent; }

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

 private:
  fqx::HeadlessBridge m_bridge{fqx::HeadlessBridge::Recording::kNone};
  bool m_ended = false;
  int m_percent = 0;
  size_t m_catalogs = 0;
};

// Files and folders of the document's catalogs, roots not counted.
uint64_t CountItems(const HDXDoc& doc);

}  // namespace hdxtool
