/*
 * Counts the bytes since the last CR or LF across Read calls. Once a run passes the limit, it
 * passes on only the bytes before the offending one, and from then on it reads as ended and
 * failed.
 */
#include "libfqx/cst/fqx_cst_line_guard.h"

namespace fqx {

CstLineGuard::CstLineGuard(FqxXInputStream* source, size_t maxLineBytes)
    : m_source(source), m_max(maxLineBytes) {
  if (m_source) m_source->AddRef();
}

CstLineGuard::~CstLineGuard() {
  if (m_source) m_source->Release();
}

int32_t CstLineGuard::GetState() {
  if (m_tripped) return kIOStateEnd | kIOStateFailed;
  return m_source ? m_source->GetState() : kIOStateBad;
}

uint64_t CstLineGuard::GetAvailable() {
  return m_tripped || !m_source ? 0 : m_source->GetAvailable();
}

uint32_t CstLineGuard::Read(void* buffer, uint32_t count) {
  if (m_tripped || !m_source) return 0;
  const uint32_t got = m_source->Read(buffer, count);
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  for (uint32_t i = 0; i < got; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      m_run = 0;
    } else if (++m_run > m_max) {
      m_tripped = true;
      // i counts the bytes before the one that crossed the limit. With a limit of 3 and the input
      // "abcd", the run reaches 4 at index 3, so 3 bytes are passed on.
      return i;
    }
  }
  return got;
}

}  // namespace fqx
