// The catalog reader's view of its input stream: exact reads and skips over
// large blocks, with the position counted. Never allocates beyond what the
// stream has delivered. One thread; the stream must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "libfqx/io/fqx_stream.h"

namespace hdx {

class ChunkInput {
 public:
  explicit ChunkInput(fqx::FqxXInputStream* in, size_t blockSize = size_t{64} << 10);
  ~ChunkInput();
  ChunkInput(const ChunkInput&) = delete;
  ChunkInput& operator=(const ChunkInput&) = delete;

  // Bytes the stream announced at the start (GetAvailable); 0 when unknown.
  uint64_t Size() const { return m_size; }
  uint64_t Position() const { return m_position; }
  // Up to `count` bytes; fewer only at the end of the input or on an error.
  size_t Read(void* out, size_t count);
  // Exactly `count` bytes into `out` (resized), grown as the bytes arrive.
  bool ReadInto(std::vector<uint8_t>& out, uint64_t count);
  // Passes over `count` bytes (a seek when the stream can); false when the
  // input ends first.
  bool Skip(uint64_t count);
  // The stream reported an error (not merely its end).
  bool Failed() const { return m_failed; }

 private:
  bool Fill();

  fqx::FqxXInputStream* m_in;
  fqx::FqxXSeekable* m_seek = nullptr;  // a reference, when the stream seeks
  std::vector<uint8_t> m_block;
  size_t m_begin = 0;  // unread bytes of the block: [m_begin, m_end)
  size_t m_end = 0;
  uint64_t m_position = 0;
  uint64_t m_size = 0;
  bool m_failed = false;
  bool m_ended = false;
};

}  // namespace hdx
