// The outcome of reading or writing a catalog document: a code, the line the
// worker logged for it, and where (byte offset and chunk tag).
#pragma once

#include <cstdint>
#include <string>

namespace hdx {

enum class CatalogFileCode {
  Ok,
  OpenFailed,   // the file could not be opened or created
  BadHeader,    // not a catalog document, or a version or encoding not read
  BadChunk,     // a chunk's header or own data failed a check
  CutShort,     // the file ends inside a chunk or a header
  TooDeep,      // chunks nested beyond kMaxChunkDepth
  ReadFailed,   // the input reported an error
  WriteFailed,  // a write call failed or wrote fewer bytes
  TooLarge,     // a chunk would reach 4 GiB
  BadValue,     // a model value the file cannot hold
  NoMemory,
  Cancelled,    // the user stopped the job; not a failure to report
};

struct CatalogFileStatus {
  CatalogFileCode code = CatalogFileCode::Ok;
  uint64_t offset = 0;  // of the chunk (or header) concerned
  uint32_t tag = 0;     // its tag; 0 for the file header
  std::wstring line;    // the first error line logged
  int error = 0;        // the system's error number when a file call failed

  bool ok() const { return code == CatalogFileCode::Ok; }
};

}  // namespace hdx
