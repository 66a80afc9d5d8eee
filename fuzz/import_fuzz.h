// Runs an import worker over arbitrary bytes, as the progress dialog would
// without its messages, and hands a successful result to a document: the
// reader must end, fail cleanly or build catalogs the document takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/ImportThread.h"

inline void RunImportFuzz(hdx::ImportThread& worker, const uint8_t* data, size_t size) {
  worker.SetSource(hdx::MakeMemoryImportSource(std::string(reinterpret_cast<const char*>(data), size)));
  worker.Run();
  if (!worker.m_success) {
    if (worker.Status().ok()) __builtin_trap();  // a failure without a reason
    return;
  }
  HDXDoc doc;
  hdx::HandOverImport(worker, doc);
}
