// How the document file's workers meet the thumbnail store without knowing
// it: the writer copies the store into the top-level "thmb" chunk, the
// reader tells where that chunk's data lies in the file it reads.
#pragma once

#include <cstdint>

namespace fqx {
class FqxXOutputStream;
}

namespace hdx {

class ThumbChunkSource {
 public:
  virtual ~ThumbChunkSource() = default;
  // Bytes of the whole store; 0 when it is closed or empty (no chunk then).
  virtual uint64_t ThumbStoreLength() = 0;
  // Writes the whole store, exactly ThumbStoreLength() bytes, to `out`.
  virtual bool WriteThumbStore(fqx::FqxXOutputStream* out) = 0;
};

class ThumbChunkSink {
 public:
  virtual ~ThumbChunkSink() = default;
  // `offset` is where the store's first byte lies in the file read.
  virtual void OnThumbChunk(uint64_t offset, uint32_t length) = 0;
};

}  // namespace hdx
