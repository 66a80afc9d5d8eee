/*
 * Stands in for the document dialogs in tests: construction installs it through
 * SetDocumentFileDialogs and destruction restores the one it replaced, so instances must nest.
 * Loading runs one worker, saving a writer then a compressor, each through RunToEnd, which pumps
 * the bridge until a done or failed message arrives.
 */
#include "HeadlessDocumentDialogs.h"

#include <gtest/gtest.h>

#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CompressCatalog.h"
#include "SaveLoad/DocumentFileService.h"
#include "SaveLoad/ReadCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/thread/fqx_app_messages.h"

namespace hdxtest {

using fqx::ProgressMessage;

HeadlessDocumentDialogs::HeadlessDocumentDialogs(fqx::HeadlessBridge& bridge)
    : m_bridge(bridge), m_previous(hdx::SetDocumentFileDialogs(this)) {}

HeadlessDocumentDialogs::~HeadlessDocumentDialogs() { hdx::SetDocumentFileDialogs(m_previous); }

fqx::MsgResult HeadlessDocumentDialogs::OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) {
  // Done sets 1 and failed sets -1; any other message leaves m_ended unchanged, so the pump keeps
  // going.
  if (msg == fqx::MessageId(ProgressMessage::WM_APP_WORKER_DONE)) m_ended = 1;
  if (msg == fqx::MessageId(ProgressMessage::WM_APP_WORKER_FAILED)) m_ended = -1;
  return 0;
}

bool HeadlessDocumentDialogs::RunToEnd(fqx::FqxMfcThread& worker) {
  // Reset before each start, so an earlier worker's end cannot end this wait.
  m_ended = 0;
  if (!worker.Start()) return false;
  EXPECT_TRUE(m_bridge.PumpUntil([&] { return m_ended != 0; }));
  worker.Wait();
  return m_ended == 1;
}

bool HeadlessDocumentDialogs::RunLoading(HDXDoc& doc, const std::wstring& path) {
  ++loads;
  hdx::CatalogLoadJob job;
  job.document = &doc;
  job.path = path;
  job.bridge = &m_bridge;
  job.target = TargetId();
  CLoadCatalogThread reader(job);
  return RunToEnd(reader);
}

bool HeadlessDocumentDialogs::RunSaving(HDXDoc& doc, const std::wstring& tempPath, const std::wstring& targetPath,
                                        hdx::ThumbChunkSource* thumbs) {
  ++saves;
  hdx::CatalogSaveJob job;
  job.document = &doc;
  job.tempPath = tempPath;
  job.targetPath = targetPath;
  job.bridge = &m_bridge;
  job.target = TargetId();
  job.thumbs = thumbs;
  {
    CWriteCatalogThread writer(job);
    // A failed write returns here, so neither compression hook runs.
    if (!RunToEnd(writer)) return false;
  }
  if (beforeCompression) beforeCompression();
  bool ok;
  {
    CCompressThread compress(job);
    ok = RunToEnd(compress);
  }
  // Runs even when compression failed.
  if (afterCompression) afterCompression();
  return ok;
}

}  // namespace hdxtest
