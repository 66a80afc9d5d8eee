#include "support/HeadlessDocument.h"

#include <chrono>

#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CompressCatalog.h"
#include "SaveLoad/ReadCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/thread/fqx_app_messages.h"

namespace hdxtool {

using fqx::ProgressMessage;

HeadlessDocumentFile::HeadlessDocumentFile() : m_previous(hdx::SetDocumentFileDialogs(this)) {}

HeadlessDocumentFile::~HeadlessDocumentFile() {
  hdx::SetDocumentFileDialogs(m_previous);
  m_bridge.Close();
}

fqx::MsgResult HeadlessDocumentFile::OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) {
  if (msg == fqx::MessageId(ProgressMessage::WM_APP_WORKER_DONE)) m_ended = 1;
  if (msg == fqx::MessageId(ProgressMessage::WM_APP_WORKER_FAILED)) m_ended = -1;
  return 0;
}

bool HeadlessDocumentFile::RunToEnd(fqx::FqxMfcThread& worker) {
  m_ended = 0;
  if (!worker.Start()) return false;
  m_bridge.PumpUntil([&] { return m_ended != 0; }, std::chrono::hours(24));
  worker.Wait();
  return m_ended == 1;
}

bool HeadlessDocumentFile::RunLoading(HDXDoc& doc, const std::wstring& path) {
  hdx::CatalogLoadJob job;
  job.document = &doc;
  job.path = path;
  job.bridge = &m_bridge;
  job.target = TargetId();
  CLoadCatalogThread reader(job);
  return RunToEnd(reader);
}

bool HeadlessDocumentFile::RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                                     hdx::ThumbChunkSource* thumbs) {
  hdx::CatalogSaveJob job;
  job.document = &doc;
  job.tempPath = tempPath;
  job.targetPath = targetPath;
  job.bridge = &m_bridge;
  job.target = TargetId();
  job.thumbs = thumbs;
  {
    CWriteCatalogThread writer(job);
    if (!RunToEnd(writer)) return false;
  }
  CCompressThread compress(job);
  return RunToEnd(compress);
}

}  // namespace hdxtool
