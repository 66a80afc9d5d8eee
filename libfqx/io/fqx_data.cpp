/*
 * A reference-counted heap block. Allocate replaces the block with one of the requested size
 * through FqxPolicy, which also frees it on destruction, and the CopyFrom calls copy into the
 * block, truncated to its size.
 */
#include "libfqx/io/fqx_data.h"

#include <algorithm>
#include <cstring>

namespace fqx {

FqxData::~FqxData() { FqxPolicy::Free(m_data); }

HRESULT FqxData::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxData) return Give(static_cast<FqxObject*>(this), out);
  if (id == kGuidRoot) return Give(static_cast<FqxXBuffer*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

// The old contents are not kept. The size is stored even when Alloc returns null, which is why the
// copy calls check the pointer too.
void FqxData::Allocate(uint32_t size) {
  FqxPolicy::Free(m_data);
  m_data = static_cast<uint8_t*>(FqxPolicy::Alloc(size));
  m_size = size;
}

void FqxData::Zero() {
  if (m_data && m_size) std::memset(m_data, 0, m_size);
}

uint32_t FqxData::CopyFrom(const FqxData& other) {
  if (!m_data || !m_size || !other.m_data) return 0;
  // A 16-byte source copied into a 10-byte block copies 10 bytes and returns 10.
  uint32_t n = std::min(m_size, other.m_size);
  std::memcpy(m_data, other.m_data, n);
  return n;
}

uint32_t FqxData::CopyFrom(const void* source, uint32_t count) {
  if (!m_data || !m_size || !source) return 0;
  uint32_t n = std::min(m_size, count);
  std::memcpy(m_data, source, n);
  return n;
}

FqxData* CreateFqxData(int line, const char* file) { return FqxCreate<FqxData>(line, file); }

}  // namespace fqx
