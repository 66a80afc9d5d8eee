// Writing the uncompressed document straight into the compression, without
// a temporary file: a chunk's header holds the sizes of its children, which
// the writer knows only once they are written, and a stream cannot go back
// to fill them in. So the writer runs twice. The first run goes into a
// SizingCatalogOutput that keeps only the count of bytes and the headers
// written again in place; the second into a PresizedCatalogOutput that puts
// those headers where they belong as the bytes go by, so every byte it
// passes on is final.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "SaveLoad/CatalogOutput.h"
#include "Thumb/ThumbChunk.h"

namespace hdx {

// What the first run learnt: the document's size and its final headers.
struct CatalogSizes {
  struct Header {
    uint64_t offset;
    std::array<uint8_t, 16> bytes;
  };
  uint64_t size = 0;
  std::vector<Header> headers;  // by offset
};

class SizingCatalogOutput : public CatalogOutput {
 public:
  WriteResult Append(const void* data, size_t count) override;
  WriteResult Overwrite(uint64_t offset, const void* data, size_t count) override;
  uint64_t Size() const override { return m_sizes.size; }
  // The sizes, headers sorted; once, after the run.
  CatalogSizes Take();

 private:
  CatalogSizes m_sizes;
};

// Passes each byte on once, the headers of the first run in place. A second
// run that writes other bytes over a header (the document changed between
// the runs) fails instead of leaving a file whose sizes do not add up.
class PresizedCatalogOutput : public CatalogOutput {
 public:
  // `sink` takes the final bytes in order; false fails the write.
  using Sink = std::function<bool(const void* data, size_t count)>;
  PresizedCatalogOutput(const CatalogSizes& sizes, Sink sink) : m_sizes(sizes), m_sink(std::move(sink)) {}

  WriteResult Append(const void* data, size_t count) override;
  WriteResult Overwrite(uint64_t offset, const void* data, size_t count) override;
  uint64_t Size() const override { return m_size; }

 private:
  const CatalogSizes& m_sizes;
  Sink m_sink;
  uint64_t m_size = 0;
  size_t m_next = 0;  // the first header not wholly passed on
  std::vector<uint8_t> m_patched;
  bool m_failed = false;
};

// The store as the first run sees it: its length, and zeros for its bytes,
// which only the second run needs.
class StoreLengthOnly : public ThumbChunkSource {
 public:
  explicit StoreLengthOnly(ThumbChunkSource* store) : m_store(store) {}
  uint64_t ThumbStoreLength() override;
  bool WriteThumbStore(fqx::FqxXOutputStream* out) override;

 private:
  ThumbChunkSource* m_store;
  uint64_t m_length = 0;
};

}  // namespace hdx
