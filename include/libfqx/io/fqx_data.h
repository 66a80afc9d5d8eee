// A memory block from the policy, with its size.
#pragma once

#include <cstdint>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace fqx {

class FqxData : public FqxObjectRoot<FqxData, FqxXBuffer> {
 public:
  FqxData() = default;
  ~FqxData() override;
  const char* GetClassId() const override { return kClassIdFqxData; }
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Replaces the block with an uninitialised one of `size` bytes. The size is
  // recorded even when the policy has no block to give.
  void Allocate(uint32_t size);
  void Zero();
  // Copies min(own size, other's size) bytes to the start of this block.
  uint32_t CopyFrom(const FqxData& other);
  uint32_t CopyFrom(const void* source, uint32_t count);

  uint8_t* Data() const { return m_data; }
  uint32_t Size() const { return m_size; }

 private:
  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
};

FqxData* CreateFqxData(int line, const char* file);

}  // namespace fqx
