#include "SaveLoad/PresizedCatalogOutput.h"

#include <algorithm>
#include <cstring>

#include "libfqx/io/fqx_stream.h"

namespace hdx {

// The bytes themselves are dropped: the first run needs only their count.
WriteResult SizingCatalogOutput::Append(const void*, size_t count) {
  m_sizes.size += count;
  return {count, false};
}

// Only a 16-byte rewrite lying wholly within the bytes counted so far is taken; e.g. with 100
// bytes counted, a rewrite at offset 90 fails because only 10 bytes remain.
WriteResult SizingCatalogOutput::Overwrite(uint64_t offset, const void* data, size_t count) {
  // The writer rewrites whole chunk headers only.
  if (count != 16 || offset > m_sizes.size || m_sizes.size - offset < count) return {0, true};
  CatalogSizes::Header header{offset, {}};
  std::memcpy(header.bytes.data(), data, count);
  m_sizes.headers.push_back(header);
  return {count, false};
}

CatalogSizes SizingCatalogOutput::Take() {
  // Written as their chunks end: the innermost first.
  std::sort(m_sizes.headers.begin(), m_sizes.headers.end(),
            [](const CatalogSizes::Header& a, const CatalogSizes::Header& b) { return a.offset < b.offset; });
  return std::move(m_sizes);
}

WriteResult PresizedCatalogOutput::Append(const void* data, size_t count) {
  if (m_failed) return {0, true};
  const uint64_t end = m_size + count;
  const void* out = data;
  // The data is copied and patched only when the next header starts before this append ends;
  // otherwise it passes through untouched.
  if (m_next < m_sizes.headers.size() && m_sizes.headers[m_next].offset < end) {
    m_patched.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + count);
    for (size_t i = m_next; i < m_sizes.headers.size() && m_sizes.headers[i].offset < end; ++i) {
      const CatalogSizes::Header& h = m_sizes.headers[i];
      // Only the overlap is patched: for a header at 10 and an append covering 20..40, from is 20
      // and to is 26, so header bytes 10..15 land at patched bytes 0..5.
      const uint64_t from = std::max(h.offset, m_size);
      const uint64_t to = std::min<uint64_t>(h.offset + h.bytes.size(), end);
      std::memcpy(m_patched.data() + (from - m_size), h.bytes.data() + (from - h.offset), to - from);
    }
    while (m_next < m_sizes.headers.size() && m_sizes.headers[m_next].offset + 16 <= end) ++m_next;
    out = m_patched.data();
  }
  if (!m_sink(out, count)) {
    m_failed = true;
    return {0, true};
  }
  m_size = end;
  return {count, false};
}

WriteResult PresizedCatalogOutput::Overwrite(uint64_t offset, const void* data, size_t count) {
  // The binary search relies on the headers being sorted by offset, as Take leaves them.
  const auto it = std::lower_bound(m_sizes.headers.begin(), m_sizes.headers.end(), offset,
                                   [](const CatalogSizes::Header& h, uint64_t at) { return h.offset < at; });
  // Equal bytes at a recorded offset are already in the output, so they are accepted without
  // writing; any other rewrite means the second run differs from the first.
  if (m_failed || count != 16 || it == m_sizes.headers.end() || it->offset != offset ||
      std::memcmp(it->bytes.data(), data, count) != 0) {
    m_failed = true;
    return {0, true};
  }
  return {count, false};
}

uint64_t StoreLengthOnly::ThumbStoreLength() {
  // Kept so that WriteThumbStore writes exactly the length reported here; it must therefore be
  // called first.
  m_length = m_store ? m_store->ThumbStoreLength() : 0;
  return m_length;
}

bool StoreLengthOnly::WriteThumbStore(fqx::FqxXOutputStream* out) {
  // Zeros are written in pieces of at most 64 KiB, e.g. a 100 KiB store as 64 KiB and then 36 KiB.
  static const uint8_t kZeros[64 << 10] = {};
  for (uint64_t left = m_length; left > 0;) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, sizeof kZeros));
    if (out->Write(kZeros, n) != n) return false;
    left -= n;
  }
  return true;
}

}  // namespace hdx
