// Where the catalog writer puts the uncompressed document: bytes appended at
// the end, and chunk headers written again in place once their sizes are
// known. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix_file.h"

namespace hdx {

struct WriteResult {
  size_t written = 0;
  // The call itself failed; a short count without it means a full sink.
  bool failed = false;
};

class CatalogOutput {
 public:
  virtual ~CatalogOutput() = default;
  virtual WriteResult Append(const void* data, size_t count) = 0;
  // Writes over bytes appended before; the end stays where it was.
  virtual WriteResult Overwrite(uint64_t offset, const void* data, size_t count) = 0;
  // Bytes appended so far.
  virtual uint64_t Size() const = 0;
};

// The bytes in memory, for tests, fuzzing and the dump.
class MemoryCatalogOutput : public CatalogOutput {
 public:
  WriteResult Append(const void* data, size_t count) override;
  WriteResult Overwrite(uint64_t offset, const void* data, size_t count) override;
  uint64_t Size() const override { return m_bytes.size(); }
  const std::string& Bytes() const { return m_bytes; }
  std::string TakeBytes() { return std::move(m_bytes); }

 private:
  std::string m_bytes;
};

// A file written through a buffer: headers rewritten inside the buffer cost
// no system call. Errors of the buffered bytes show at a later call or at
// Close, so a caller reports the first failed call and Close.
class CatalogFileOutput : public CatalogOutput {
 public:
  explicit CatalogFileOutput(size_t bufferSize = size_t{1} << 20);
  ~CatalogFileOutput() override;
  CatalogFileOutput(const CatalogFileOutput&) = delete;
  CatalogFileOutput& operator=(const CatalogFileOutput&) = delete;

  // Creates the file anew (an existing one is emptied), mode 0600.
  bool Create(const std::wstring& path);
  bool IsOpen() const { return m_file.IsOpen(); }
  WriteResult Append(const void* data, size_t count) override;
  WriteResult Overwrite(uint64_t offset, const void* data, size_t count) override;
  uint64_t Size() const override { return m_size; }
  // Writes out the buffer and closes; false when anything failed.
  bool Close();

 private:
  bool Flush();

  platform::PosixFile m_file;
  std::vector<uint8_t> m_buffer;
  size_t m_fill = 0;  // the buffer holds the file's bytes [m_size - m_fill, m_size)
  uint64_t m_size = 0;
  bool m_failed = false;
};

}  // namespace hdx
