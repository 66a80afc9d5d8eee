/*
 * Buffers a library input stream in blocks: Read copies from the block and refills it through
 * Fill, ReadInto grows its vector as bytes arrive, and Skip seeks when the stream is seekable and
 * its size known, else reads through. Once a read returns nothing, m_failed or m_ended is set, and
 * Fill never reads the stream again.
 */
#include "SaveLoad/ChunkInput.h"

#include <algorithm>
#include <cstring>

#include "libfqx/core/fqx_guid.h"

namespace hdx {

ChunkInput::ChunkInput(fqx::FqxXInputStream* in, size_t blockSize) : m_in(in), m_block(std::max<size_t>(blockSize, 16)) {
  if (!m_in) {
    m_failed = true;
    return;
  }
  m_size = m_in->GetAvailable();
  void* seek = nullptr;
  // The reference QueryInterface hands back is released in the destructor.
  if (m_in->QueryInterface(fqx::kGuidFqxXSeekable, &seek) == fqx::S_OK) m_seek = static_cast<fqx::FqxXSeekable*>(seek);
}

ChunkInput::~ChunkInput() {
  if (m_seek) m_seek->Release();
}

bool ChunkInput::Fill() {
  if (m_failed || m_ended) return false;
  m_begin = 0;
  m_end = 0;
  const uint32_t n = m_in->Read(m_block.data(), static_cast<uint32_t>(m_block.size()));
  if (n == 0) {
    // A zero read counts as an error only when the stream's state says so; otherwise it is the end
    // of the input.
    if (m_in->GetState() & (fqx::kIOStateFailed | fqx::kIOStateBad)) {
      m_failed = true;
    } else {
      m_ended = true;
    }
    return false;
  }
  m_end = n;
  return true;
}

size_t ChunkInput::Read(void* out, size_t count) {
  auto* dst = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < count) {
    if (m_begin == m_end && !Fill()) break;
    const size_t n = std::min(count - done, m_end - m_begin);
    std::memcpy(dst + done, m_block.data() + m_begin, n);
    m_begin += n;
    done += n;
  }
  m_position += done;
  return done;
}

bool ChunkInput::ReadInto(std::vector<uint8_t>& out, uint64_t count) {
  out.clear();
  // Doubled as the bytes arrive, so a size claimed by the file costs at
  // most twice the memory of the bytes really there.
  while (out.size() < count) {
    const size_t have = out.size();
    // Example: 1,000,000 bytes arrive in steps of 65,536, 65,536, 131,072, 262,144 and 475,712.
    const uint64_t step = std::max<uint64_t>(have, uint64_t{64} << 10);
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count - have, step));
    out.resize(have + want);
    if (Read(out.data() + have, want) != want) {
      out.clear();
      return false;
    }
  }
  return true;
}

bool ChunkInput::Skip(uint64_t count) {
  const size_t inBlock = static_cast<size_t>(std::min<uint64_t>(count, m_end - m_begin));
  m_begin += inBlock;
  m_position += inBlock;
  count -= inBlock;
  if (count == 0) return true;
  // Seeks only within the announced size; a skip past it reads instead and fails where the input
  // ends.
  if (m_seek && m_size && m_position + count <= m_size) {
    if (m_seek->Seek(static_cast<int64_t>(count), fqx::kSeekCurrent) >= 0) {
      m_position += count;
      return true;
    }
    m_failed = true;
    return false;
  }
  while (count > 0) {
    if (!Fill()) return false;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_end - m_begin));
    m_begin += n;
    m_position += n;
    count -= n;
  }
  return true;
}

}  // namespace hdx
