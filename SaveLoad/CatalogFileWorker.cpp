#include "SaveLoad/CatalogFileWorker.h"

#include <new>

#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"

namespace hdx {

void PostWorkerEnd(fqx::MessageBridge* bridge, fqx::MessageTargetId target, const CatalogFileStatus& status) {
  if (!bridge) return;
  const auto message =
      status.ok() ? fqx::ProgressMessage::WM_APP_WORKER_DONE : fqx::ProgressMessage::WM_APP_WORKER_FAILED;
  // The status may tell of a file already replaced: a post that finds no
  // memory leaves it as it is, and the owner, watching the thread's end,
  // reads it there.
  try {
    bridge->Post(target, message);
  } catch (const std::bad_alloc&) {
  }
}

CatalogFileStatus EndedStatus(const fqx::FqxMfcThread& worker, const CatalogFileStatus& status) {
  if (!worker.RanOutOfMemory()) return status;
  CatalogFileStatus none;
  none.code = CatalogFileCode::NoMemory;
  return none;
}

CatalogFileStatus EscapedStatus(const fqx::FqxRunFailure& failure, CatalogFileCode code, const wchar_t* prefix) {
  CatalogFileStatus status;
  status.code = failure.outOfMemory ? CatalogFileCode::NoMemory : code;
  status.line = prefix + (failure.outOfMemory ? std::wstring(L"Bad alloc.") : platform::Utf8ToWideLossy(failure.what));
  LibraryLogLine(LOG_CHANNEL_ERROR, status.line);
  return status;
}

}  // namespace hdx
