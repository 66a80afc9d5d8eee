// Byte-stream interfaces. Positions, sizes and counts of bytes still to come
// are 64-bit, so files beyond 4 GiB are read whole.
#pragma once

#include <cstdint>

#include "libfqx/core/fqx_unknown.h"

namespace fqx {

// Stream states; end and failed combine (3).
constexpr int32_t kIOStateGood = 0;
constexpr int32_t kIOStateEnd = 1;
constexpr int32_t kIOStateFailed = 2;
constexpr int32_t kIOStateBad = 4;  // also: no source attached

class FqxXIOState : public FqxXUnknown {
 public:
  virtual int32_t GetState() = 0;

 protected:
  ~FqxXIOState() = default;
};

class FqxXInputStream : public FqxXIOState {
 public:
  // Bytes still to be read.
  virtual uint64_t GetAvailable() = 0;
  // Bytes read; 0 at the end or on failure (the state tells which).
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;

 protected:
  ~FqxXInputStream() = default;
};

class FqxXOutputStream : public FqxXIOState {
 public:
  // Bytes written; fewer than asked means the write failed.
  virtual uint32_t Write(const void* data, uint32_t count) = 0;
  virtual void Flush() = 0;

 protected:
  ~FqxXOutputStream() = default;
};

// Seek origins.
constexpr int kSeekBegin = 0;
constexpr int kSeekCurrent = 1;
constexpr int kSeekEnd = 2;

class FqxXSeekable : public FqxXUnknown {
 public:
  // The new position, -1 on failure.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;

 protected:
  ~FqxXSeekable() = default;
};

class FqxXBuffer : public FqxXUnknown {
 public:
  virtual ~FqxXBuffer() = default;
};

}  // namespace fqx
