// Library streams over bytes in memory: whole documents, settings files and
// inflated bodies read and written without a file. Either may live on the
// stack (never released there) or come from FqxCreate with one reference.
// One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace fqx {

// Reads and seeks over bytes it does not own; they must outlive it.
class FqxMemoryInputStream : public FqxObject,
                             public FqxXInputStream,
                             public FqxXSeekable,
                             public FqxIsNoncopyable {
 public:
  explicit FqxMemoryInputStream(std::string_view bytes) : m_bytes(bytes) {}
  const char* GetClassId() const override { return kClassIdNone; }
  FQX_FORWARD_UNKNOWN()
  HRESULT QueryInterface(const GUID& id, void** out) override;

  int32_t GetState() override { return m_pos < m_bytes.size() ? kIOStateGood : kIOStateEnd; }
  uint64_t GetAvailable() override { return m_bytes.size() - m_pos; }
  uint32_t Read(void* buffer, uint32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override { return static_cast<int64_t>(m_pos); }

 private:
  std::string_view m_bytes;
  size_t m_pos = 0;
};

// Takes what is written, up to `limit` bytes: the write that passes the
// limit takes what fits and fails, and so does every write after it, as on
// a full disk. With `keep` false it only counts what it takes (Bytes()
// stays empty), for sinks that measure unbounded output.
class FqxMemoryOutputStream : public FqxObjectRoot<FqxMemoryOutputStream, FqxXOutputStream>,
                              public FqxIsNoncopyable {
 public:
  explicit FqxMemoryOutputStream(uint64_t limit = UINT64_MAX, bool keep = true) : m_limit(limit), m_keep(keep) {}
  const char* GetClassId() const override { return kClassIdNone; }
  int32_t GetState() override { return m_state; }
  uint32_t Write(const void* data, uint32_t count) override;
  void Flush() override {}

  const std::string& Bytes() const { return m_bytes; }
  std::string TakeBytes() { return std::move(m_bytes); }
  // Bytes taken so far, kept or not.
  uint64_t Size() const { return m_size; }

 private:
  std::string m_bytes;
  uint64_t m_limit;
  bool m_keep;
  uint64_t m_size = 0;
  int32_t m_state = kIOStateGood;
};

}  // namespace fqx
