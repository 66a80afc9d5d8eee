/*
 * Wraps an input stream and counts the bytes read through it: each Read forwards to the source and
 * adds what it returned, and with no source set it returns 0.
 */
#include "libfqx/io/fqx_input_stream_counter.h"

#include "libfqx/io/fqx_stream_query.h"

namespace fqx {

FqxInputStreamCounter::~FqxInputStreamCounter() {
  if (m_source) m_source->Release();
}

HRESULT FqxInputStreamCounter::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxInputStreamCounter) return Give(static_cast<FqxObject*>(this), out);
  if (IsInputStreamId(id)) return Give(static_cast<FqxXInputStream*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

void FqxInputStreamCounter::SetSource(FqxXInputStream* source) {
  // Taking the new reference first keeps a source that is passed in again from being freed by the
  // Release below.
  if (source) source->AddRef();
  if (m_source) m_source->Release();
  m_source = source;
  m_count = 0;
}

uint32_t FqxInputStreamCounter::Read(void* buffer, uint32_t count) {
  if (!m_source) return 0;
  uint32_t n = m_source->Read(buffer, count);
  m_count += n;
  return n;
}

FqxInputStreamCounter* CreateFqxInputStreamCounter(int line, const char* file) {
  return FqxCreate<FqxInputStreamCounter>(line, file);
}

}  // namespace fqx
