// How the document workers (writing, compressing, loading) end: one final
// message to the job's dialog, also when Run ended by an exception. The
// dialog also watches the thread's end, for a message that found no memory,
// and takes the outcome from the worker's status.
#pragma once

#include "SaveLoad/CatalogFileStatus.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdx {

// Posts WM_APP_WORKER_DONE to `target` when `status` is ok, else
// WM_APP_WORKER_FAILED; nothing without a bridge, or without memory for
// the post. Worker thread.
void PostWorkerEnd(fqx::MessageBridge* bridge, fqx::MessageTargetId target, const CatalogFileStatus& status);

// The outcome of a worker whose thread has ended, `status` being its own:
// NoMemory when Run let std::bad_alloc out, as its report may not have
// managed to record it.
CatalogFileStatus EndedStatus(const fqx::FqxMfcThread& worker, const CatalogFileStatus& status);

// The status of a worker whose Run let `failure` out: NoMemory for a
// std::bad_alloc, else `code`. Its line, `prefix` and "Bad alloc." or the
// exception's text, goes to the library log's error channel.
CatalogFileStatus EscapedStatus(const fqx::FqxRunFailure& failure, CatalogFileCode code, const wchar_t* prefix);

}  // namespace hdx
