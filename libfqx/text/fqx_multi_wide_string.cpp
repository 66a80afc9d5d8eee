/*
 * Builds a list of wide strings packed one after another in a single buffer from FqxPolicy::Alloc,
 * each ended by a NUL, with one more NUL after the last so the list ends in an empty string.
 */
#include "libfqx/text/fqx_multi_wide_string.h"

#include <cwchar>

namespace fqx {

FqxMultiWideString::~FqxMultiWideString() { FqxPolicy::Free(m_buffer); }

void FqxMultiWideString::Append(const wchar_t* text) {
  if (!text) return;
  const size_t length = std::wcslen(text);
  // Room for the string and both terminators, with as much again to spare.
  const size_t needed = 2 * length + 2;
  if (m_capacity - m_used < needed) {
    const size_t capacity = m_capacity + needed;
    auto* buffer = static_cast<wchar_t*>(FqxPolicy::Alloc(capacity * sizeof(wchar_t)));
    // On allocation failure the text is dropped silently and the old buffer stays intact.
    if (!buffer) return;
    if (m_buffer) std::wmemcpy(buffer, m_buffer, m_used);
    FqxPolicy::Free(m_buffer);
    m_buffer = buffer;
    m_capacity = capacity;
  }
  std::wmemcpy(m_buffer + m_used, text, length);
  m_buffer[m_used + length] = L'\0';
  m_buffer[m_used + length + 1] = L'\0';
  // m_used skips only the first terminator, so the next Append overwrites the second one.
  m_used += length + 1;
  ++m_count;
}

FqxMultiWideString* CreateFqxMultiWideString(int line, const char* file) {
  return FqxCreate<FqxMultiWideString>(line, file);
}

}  // namespace fqx
