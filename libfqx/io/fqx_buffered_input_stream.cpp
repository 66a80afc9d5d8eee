/*
 * Reads from a source stream through a caller-supplied data buffer while keeping a byte budget.
 * SetSource takes the source's announced available count as the budget. Read refills the buffer
 * from the source as it drains and stops when the budget or the source runs out. UpdateState turns
 * the buffer, the source and the budget into the stream state. Both the buffer and the source are
 * reference counted and released on destruction.
 */
#include "libfqx/io/fqx_buffered_input_stream.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "libfqx/io/fqx_stream_query.h"
#include "platform/debug_output.h"

namespace fqx {

FqxBufferedInputStream::~FqxBufferedInputStream() {
  if (m_buffer) m_buffer->Release();
  if (m_source) m_source->Release();
}

HRESULT FqxBufferedInputStream::QueryInterface(const GUID& id, void** out) {
  if (id == kGuidFqxBufferedInputStream) return Give(static_cast<FqxObject*>(this), out);
  if (IsInputStreamId(id)) return Give(static_cast<FqxXInputStream*>(this), out);
  return FqxObject::QueryInterface(id, out);
}

void FqxBufferedInputStream::SetBuffer(FqxData* buffer) {
  // The new buffer is AddRef'd before the old one is released, so setting the same buffer again
  // does not free it.
  if (buffer) buffer->AddRef();
  if (m_buffer) m_buffer->Release();
  m_buffer = buffer;
  m_fill = m_pos = 0;
  UpdateState();
}

void FqxBufferedInputStream::SetSource(FqxXInputStream* source) {
  if (source) source->AddRef();
  if (m_source) m_source->Release();
  m_source = source;
  // The budget is fixed here, so a source that later grows is not read past it.
  m_left = source ? source->GetAvailable() : 0;
  m_fill = m_pos = 0;
  if (platform::DebugOutputEnabled()) {
    char line[96];
    std::snprintf(line, sizeof line, "FqxBufferedInputStream: inavail = %" PRIu64 "\n", m_left);
    platform::OutputDebugText(line);
  }
  UpdateState();
}

void FqxBufferedInputStream::UpdateState() {
  if (!m_buffer || !m_source) {
    m_state = kIOStateBad;
    return;
  }
  if (m_left) {
    m_state = kIOStateGood;
    return;
  }
  int32_t src = m_source->GetState();
  // Nothing left to hand out is the end, whatever else the source says.
  m_state = kIOStateEnd | (src & (kIOStateFailed | kIOStateBad));
}

uint32_t FqxBufferedInputStream::Read(void* buffer, uint32_t count) {
  // A missing piece or a spent budget reads nothing and leaves the state as it was.
  if (!m_buffer || !m_buffer->Data() || !m_buffer->Size() || !m_source || !m_left) return 0;
  uint8_t* dst = static_cast<uint8_t*>(buffer);
  uint64_t want = std::min<uint64_t>(m_left, count);
  uint32_t copied = 0;
  while (want) {
    if (m_pos == m_fill) {
      // The whole buffer is refilled only once the previous fill is used up.
      m_fill = m_source->Read(m_buffer->Data(), m_buffer->Size());
      m_pos = 0;
      if (!m_fill) {
        // The source delivers less than it announced (the file shrank or a
        // read failed): nothing more will come, so the budget ends here.
        m_left = 0;
        break;
      }
    }
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(want, m_fill - m_pos));
    std::memcpy(dst + copied, m_buffer->Data() + m_pos, n);
    copied += n;
    m_pos += n;
    m_left -= n;
    want -= n;
  }
  UpdateState();
  return copied;
}

FqxBufferedInputStream* CreateFqxBufferedInputStream(int line, const char* file) {
  return FqxCreate<FqxBufferedInputStream>(line, file);
}

}  // namespace fqx
