#include "SaveLoad/CatalogFileWorker.h"

#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"

namespace hdx {

void PostWorkerEnd(fqx::MessageBridge* bridge, fqx::MessageTargetId target, const CatalogFileStatus& status) {
  if (!bridge) return;
  bridge->Post(target, status.ok() ? fqx::ProgressMessage::WM_APP_WORKER_DONE
                                   : fqx::ProgressMessage::WM_APP_WORKER_FAILED);
}

CatalogFileStatus EscapedStatus(const fqx::FqxRunFailure& failure, CatalogFileCode code, const wchar_t* prefix) {
  CatalogFileStatus status;
  status.code = failure.outOfMemory ? CatalogFileCode::NoMemory : code;
  status.line = prefix + (failure.outOfMemory ? std::wstring(L"Bad alloc.") : platform::Utf8ToWideLossy(failure.what));
  LibraryLogLine(LOG_CHANNEL_ERROR, status.line);
  return status;
}

}  // namespace hdx
