// The input video, opened once and read by every source through an FFmpeg
// I/O context of its own. Only a regular file is accepted: opening a FIFO
// would wait for a writer, and a device can change state when opened. The
// file is opened without blocking, so no kind of file can hold the open.
#pragma once

#include <cstdint>
#include <string>

struct AVIOContext;

namespace framepick {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // 0, or an errno value: ENOENT and the like, or EINVAL for a file that is
  // not regular.
  int Open(const std::string& path);
  int fd() const { return m_fd; }

 private:
  int m_fd = -1;
};

// A reader of `file` (which must outlive it) with its own position, for one
// thread at a time. Reads fail with AVERROR_EXIT once `stop(opaque)` returns
// non-zero. Null when out of memory.
AVIOContext* NewFileReader(const InputFile& file, int (*stop)(void*), void* opaque);
void FreeFileReader(AVIOContext*& reader);

}  // namespace framepick
