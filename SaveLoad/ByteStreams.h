// Library streams over bytes in memory: the dump tool, the fuzz harnesses
// and the benchmark read and write whole documents through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace hdx {

// Reads and seeks over bytes it does not own; they must outlive it.
class ByteInputStream : public fqx::FqxObject,
                        public fqx::FqxXInputStream,
                        public fqx::FqxXSeekable,
                        public fqx::FqxIsNoncopyable {
 public:
  explicit ByteInputStream(std::string_view bytes) : m_bytes(bytes) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  FQX_FORWARD_UNKNOWN()
  fqx::HRESULT QueryInterface(const fqx::GUID& id, void** out) override;

  int32_t GetState() override { return m_pos < m_bytes.size() ? fqx::kIOStateGood : fqx::kIOStateEnd; }
  uint64_t GetAvailable() override { return m_bytes.size() - m_pos; }
  uint32_t Read(void* buffer, uint32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override { return static_cast<int64_t>(m_pos); }

 private:
  std::string_view m_bytes;
  size_t m_pos = 0;
};

// Collects what is written, up to `limit` bytes; a write past the limit
// takes what fits and fails, and so does every write after it.
class ByteOutputStream : public fqx::FqxObjectRoot<ByteOutputStream, fqx::FqxXOutputStream>,
                         public fqx::FqxIsNoncopyable {
 public:
  explicit ByteOutputStream(uint64_t limit = UINT64_MAX) : m_limit(limit) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override { return m_state; }
  uint32_t Write(const void* data, uint32_t count) override;
  void Flush() override {}

  const std::string& Bytes() const { return m_bytes; }
  std::string TakeBytes() { return std::move(m_bytes); }

 private:
  std::string m_bytes;
  uint64_t m_limit;
  int32_t m_state = fqx::kIOStateGood;
};

}  // namespace hdx
