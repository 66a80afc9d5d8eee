/*
 * Opens the input as one read-only descriptor and builds FFmpeg read contexts over it, each owning
 * a Reader with its own offset, so that contexts can share the descriptor. NewFileReader and
 * FreeFileReader make and free a context, and they also own its Reader and buffer.
 */
#include "Framepick/InputFile.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace framepick {
namespace {

// Large enough that a frame of a big video takes few reads.
constexpr int kReadBufferSize = 64 * 1024;

// Per-context state: the shared descriptor, this context's offset, and the stop callback with its
// argument.
struct Reader {
  int fd;
  int64_t position = 0;
  int (*stop)(void*);
  void* opaque;
};

int Read(void* opaque, uint8_t* buffer, int size) {
  Reader* r = static_cast<Reader*>(opaque);
  // Stop is polled once per buffer fill, so a cancel takes effect on the next read.
  if (r->stop(r->opaque)) return AVERROR_EXIT;
  for (;;) {
    // pread: the sources share the descriptor, each with its own position.
    const ssize_t n = pread(r->fd, buffer, static_cast<size_t>(size), r->position);
    // A read interrupted by a signal is retried at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    r->position += n;
    return static_cast<int>(n);
  }
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  Reader* r = static_cast<Reader*>(opaque);
  struct stat st;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return fstat(r->fd, &st) == 0 ? st.st_size : AVERROR(errno);
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += r->position;
      break;
    case SEEK_END:
      if (fstat(r->fd, &st) != 0) return AVERROR(errno);
      offset += st.st_size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // Only negative targets fail; a target past the end is kept, and the next read returns
  // AVERROR_EOF. For example, SEEK_CUR with -200 at position 1000 gives 800.
  if (offset < 0) return AVERROR(EINVAL);
  r->position = offset;
  return offset;
}

}  // namespace

InputFile::~InputFile() {
  if (m_fd >= 0) close(m_fd);
}

int InputFile::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  if (err != 0) {
    close(fd);
    return err;
  }
  // The old descriptor is replaced only after the new one passes, so a failed Open leaves the
  // previous file open.
  if (m_fd >= 0) close(m_fd);
  m_fd = fd;
  return 0;
}

AVIOContext* NewFileReader(const InputFile& file, int (*stop)(void*), void* opaque) {
  Reader* reader = new (std::nothrow) Reader{file.fd(), 0, stop, opaque};
  auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferSize));
  AVIOContext* io =
      reader && buffer ? avio_alloc_context(buffer, kReadBufferSize, 0, reader, &Read, nullptr, &Seek) : nullptr;
  if (!io) {
    av_free(buffer);
    delete reader;
  }
  return io;
}

void FreeFileReader(AVIOContext*& reader) {
  if (!reader) return;
  delete static_cast<Reader*>(reader->opaque);
  av_freep(&reader->buffer);  // FFmpeg may have replaced the one given
  avio_context_free(&reader);
}

}  // namespace framepick
