// Sits between a structured-text file and its line reader and cuts the
// input off at a line longer than the limit: the line readers collect a
// whole line in memory, so without it one endless line would take all of it.
#pragma once

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace fqx {

class CstLineGuard : public FqxObjectRoot<CstLineGuard, FqxXInputStream>,
                     public FqxIsNoncopyable {
 public:
  // Holds a reference to `source`.
  CstLineGuard(FqxXInputStream* source, size_t maxLineBytes);
  ~CstLineGuard() override;
  const char* GetClassId() const override { return kClassIdNone; }

  // Once tripped the guard reads as ended and failed.
  bool Tripped() const { return m_tripped; }

  int32_t GetState() override;
  uint64_t GetAvailable() override;
  uint32_t Read(void* buffer, uint32_t count) override;

 private:
  FqxXInputStream* m_source;
  size_t m_max;
  size_t m_run = 0;  // bytes since the last CR or LF
  bool m_tripped = false;
};

}  // namespace fqx
