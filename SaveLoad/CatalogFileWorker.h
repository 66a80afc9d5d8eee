// How the document workers (writing, compressing, loading) end: one final
// message to the job's dialog, which waits for it, also when Run ended by
// an exception. Worker thread.
#pragma once

#include "SaveLoad/CatalogFileStatus.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdx {

// Posts WM_APP_WORKER_DONE to `target` when `status` is ok, else
// WM_APP_WORKER_FAILED; nothing without a bridge.
void PostWorkerEnd(fqx::MessageBridge* bridge, fqx::MessageTargetId target, const CatalogFileStatus& status);

// The status of a worker whose Run let `failure` out: NoMemory for a
// std::bad_alloc, else `code`. Its line, `prefix` and "Bad alloc." or the
// exception's text, goes to the library log's error channel.
CatalogFileStatus EscapedStatus(const fqx::FqxRunFailure& failure, CatalogFileCode code, const wchar_t* prefix);

}  // namespace hdx
