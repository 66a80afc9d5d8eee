// Documents for the catalog file tests: the golden model and its bytes
// assembled by hand, a thumbnail store stand-in, an output that fails on
// request, and one-call write and read helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CatalogFileStatus.h"
#include "SaveLoad/CatalogOutput.h"
#include "Thumb/ThumbChunk.h"

namespace hdxtest {

// A store of fixed bytes; can write fewer bytes than it announces.
class FakeThumbs : public hdx::ThumbChunkSource, public hdx::ThumbChunkSink {
 public:
  explicit FakeThumbs(std::string store = {}) : m_store(std::move(store)) {}
  uint64_t ThumbStoreLength() override { return m_store.size(); }
  bool WriteThumbStore(fqx::FqxXOutputStream* out) override;
  void OnThumbChunk(uint64_t offset, uint32_t length) override {
    toldOffset = offset;
    toldLength = length;
  }

  std::string m_store;
  size_t shortBy = 0;  // bytes left out of the write
  uint64_t toldOffset = 0;
  uint32_t toldLength = 0;
};

// Records every call; the call numbered `failAt` (1-based) fails, or with
// `shortWrite` takes one byte less without an error. Nothing after it.
class FaultyOutput : public hdx::CatalogOutput {
 public:
  explicit FaultyOutput(int failAt = 0, bool shortWrite = false) : m_failAt(failAt), m_short(shortWrite) {}
  hdx::WriteResult Append(const void* data, size_t count) override;
  hdx::WriteResult Overwrite(uint64_t offset, const void* data, size_t count) override;
  uint64_t Size() const override { return m_inner.Size(); }
  const std::string& Bytes() const { return m_inner.Bytes(); }
  int Calls() const { return m_calls; }
  int CallsAfterFailure() const { return m_afterFailure; }

 private:
  bool Fails(size_t count, hdx::WriteResult* result);

  hdx::MemoryCatalogOutput m_inner;
  int m_failAt;
  bool m_short;
  int m_calls = 0;
  int m_afterFailure = 0;
  bool m_failed = false;
};

struct GoldenDocument {
  std::unique_ptr<HDXDoc> doc;
  FakeThumbs thumbs;
};

// One catalog with one file carrying every chunk kind and one ordered
// folder, two nested categories, a password and a thumbnail store.
GoldenDocument MakeGoldenDocument();
// One catalog of `items` files in folders of 50, each with a name, size,
// time and properties: a body of many compression blocks.
std::unique_ptr<HDXDoc> ManyItemsDocument(int items);
// The golden document as bytes, assembled from the layout tables.
std::string GoldenBytes();
// Offsets in GoldenBytes() where a top-level chunk ends (a file cut there
// is a shorter, whole document).
std::vector<size_t> GoldenTopLevelEnds();

std::string WriteToBytes(const HDXDoc& doc, hdx::ThumbChunkSource* thumbs = nullptr,
                         hdx::CatalogFileStatus* status = nullptr);
hdx::CatalogFileStatus ReadFromBytes(HDXDoc& doc, const std::string& bytes, hdx::ThumbChunkSink* sink = nullptr);

// A readable picture of bytes for failure messages: offsets and hex.
std::string HexDiff(const std::string& expected, const std::string& actual);

}  // namespace hdxtest
