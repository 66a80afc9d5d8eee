// Counts the bytes read through it, for progress over a file's size.
#pragma once

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace fqx {

class FqxInputStreamCounter : public FqxObjectRoot<FqxInputStreamCounter, FqxXInputStream>,
                              public FqxIOStream,
                              public FqxIsNoncopyable {
 public:
  FqxInputStreamCounter() = default;
  ~FqxInputStreamCounter() override;
  const char* GetClassId() const override { return kClassIdFqxInputStreamCounter; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Holds a reference to the source and restarts the count.
  void SetSource(FqxXInputStream* source);
  uint64_t Count() const { return m_count; }

  int32_t GetState() override { return m_source ? m_source->GetState() : kIOStateBad; }
  uint64_t GetAvailable() override { return m_source ? m_source->GetAvailable() : 0; }
  uint32_t Read(void* buffer, uint32_t count) override;

 private:
  FqxXInputStream* m_source = nullptr;
  uint64_t m_count = 0;
};

FqxInputStreamCounter* CreateFqxInputStreamCounter(int line, const char* file);

}  // namespace fqx
