// A list of strings in one buffer, each followed by a NUL and the whole list
// by a second NUL: the form Windows-style list APIs take (the main frame's
// toolbar texts). One thread at a time.
#pragma once

#include <cstddef>

#include "libfqx/core/fqx_object.h"

namespace fqx {

class FqxMultiWideString : public FqxObject, public FqxIsNoncopyable {
 public:
  FqxMultiWideString() = default;
  ~FqxMultiWideString() override;

  // Adds a copy of `text` behind the strings already there; null is ignored.
  // When the buffer cannot grow the list stays as it was.
  void Append(const wchar_t* text);

  // Null until the first string; then double-NUL-terminated. Valid until
  // the next Append.
  const wchar_t* GetBuffer() const { return m_buffer; }
  // In characters.
  size_t GetCapacity() const { return m_capacity; }
  // Characters of the strings and their own terminators (not the final NUL).
  size_t GetUsed() const { return m_used; }
  size_t GetCount() const { return m_count; }

 private:
  wchar_t* m_buffer = nullptr;
  size_t m_capacity = 0;
  size_t m_used = 0;
  size_t m_count = 0;
};

// An empty list with one reference owned by the caller; null when memory
// runs out. Call as CreateFqxMultiWideString(FQX_HERE).
FqxMultiWideString* CreateFqxMultiWideString(int line, const char* file);

}  // namespace fqx
