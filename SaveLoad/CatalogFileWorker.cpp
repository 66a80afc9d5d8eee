#include "SaveLoad/CatalogFileWorker.h"

#include <new>
#include <thread>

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
  // memory is tried again before Run's failure path turns it into a failure.
  for (int attempt = 0;; ++attempt) {
    try {
      bridge->Post(target, message);
      return;
    } catch (const std::bad_alloc&) {
      if (attempt == 3) throw;
      std::this_thread::yield();
    }
  }
}

CatalogFileStatus EscapedStatus(const fqx::FqxRunFailure& failure, CatalogFileCode code, const wchar_t* prefix) {
  CatalogFileStatus status;
  status.code = failure.outOfMemory ? CatalogFileCode::NoMemory : code;
  status.line = prefix + (failure.outOfMemory ? std::wstring(L"Bad alloc.") : platform::Utf8ToWideLossy(failure.what));
  LibraryLogLine(LOG_CHANNEL_ERROR, status.line);
  return status;
}

}  // namespace hdx
