/*
 * Runs an import worker through a private bridge and collects its percent and end messages as a
 * MessageTarget. Run hands the catalogs to the document only when the end message arrived and the
 * worker reports success.
 */
#include "support/HeadlessImport.h"

#include "Catalog/CatalogTraversers.h"
#include "Catalog/HDXDoc.h"
#include "SaveLoad/ImportCsv.h"
#include "SaveLoad/ImportHtml.h"
#include "SaveLoad/ImportMediaStencil.h"
#include "SaveLoad/ImportVCD.h"
#include "libfqx/thread/fqx_app_messages.h"

namespace hdxtool {

using fqx::ProgressMessage;

std::shared_ptr<hdx::ImportThread> MakeImportWorker(const std::string& kind, const hdx::ImportOwner& owner, HDXDoc* doc,
                                                    const std::wstring& path) {
  // Both CSV kinds use one worker: 0 for "csv", 1 for "csv-tab".
  if (kind == "csv" || kind == "csv-tab")
    return std::make_shared<hdx::ImportCsvThread>(owner, doc, path, kind == "csv" ? 0 : 1);
  if (kind == "html") return std::make_shared<hdx::ImportHtmlThread>(owner, doc, path);
  if (kind == "mediastencil") return std::make_shared<hdx::ImportMediaStencilThread>(owner, doc, path);
  if (kind == "vcd") return std::make_shared<hdx::ImportVCDThread>(owner, doc, path);
  return nullptr;
}

fqx::MsgResult HeadlessImport::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) {
  if (msg == fqx::MessageId(ProgressMessage::WM_APP_IMPORT_PERCENT)) m_percent = static_cast<int>(wParam);
  // Run clears this flag, so only an end message from the current run can set it.
  if (msg == fqx::MessageId(ProgressMessage::WM_APP_IMPORT_END)) m_ended = true;
  return 0;
}

bool HeadlessImport::Run(hdx::ImportThread& worker, HDXDoc& doc) {
  m_ended = false;
  m_catalogs = 0;
  worker.WakeAtEnd(&m_bridge);
  if (!worker.Start()) return false;
  m_bridge.PumpUntilEnded(worker);
  // A thread that ended without its final message failed.
  if (!m_ended || !worker.m_success) return false;
  // Catalogs() stays 0 unless the hand-over happens.
  m_catalogs = hdx::HandOverImport(worker, doc);
  return true;
}

uint64_t CountItems(const HDXDoc& doc) {
  uint64_t items = 0;
  for (const hdx::CatalogPtr& catalog : doc.m_catalogs) {
    hdx::CatalogTrvItemCounter counter;
    // The counter walks each root's children recursively, so the root folders themselves are not
    // counted.
    counter.m_recursive = 1;
    counter.WalkChildren(catalog->GetRootFolder().get());
    items += static_cast<uint64_t>(counter.m_count);
  }
  return items;
}

}  // namespace hdxtool
