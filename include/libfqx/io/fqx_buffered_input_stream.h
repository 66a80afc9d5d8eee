// Reads its source in blocks of the attached buffer's size, so readers above
// it may take one byte per call.
#pragma once

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_data.h"
#include "libfqx/io/fqx_stream.h"

namespace fqx {

class FqxBufferedInputStream : public FqxObjectRoot<FqxBufferedInputStream, FqxXInputStream>,
                               public FqxIsNoncopyable {
 public:
  FqxBufferedInputStream() = default;
  ~FqxBufferedInputStream() override;
  const char* GetClassId() const override { return kClassIdFqxBufferedInputStream; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Holds a reference to the block the reads go through.
  void SetBuffer(FqxData* buffer);
  // Holds a reference to the source; its announced size becomes the budget.
  void SetSource(FqxXInputStream* source);

  int32_t GetState() override { return m_state; }
  uint64_t GetAvailable() override { return m_left; }
  uint32_t Read(void* buffer, uint32_t count) override;

 private:
  void UpdateState();

  FqxXInputStream* m_source = nullptr;
  FqxData* m_buffer = nullptr;
  int32_t m_state = kIOStateBad;
  uint64_t m_left = 0;
  uint32_t m_fill = 0;
  uint32_t m_pos = 0;
};

FqxBufferedInputStream* CreateFqxBufferedInputStream(int line, const char* file);

}  // namespace fqx
