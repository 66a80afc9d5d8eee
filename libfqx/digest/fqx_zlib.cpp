#include <algorithm>
#include "libfqx/support/zlib/fqx_zlib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <zlib.h>

#include <memory>
#include <new>

#include "libfqx/io/fqx_file.h"

namespace fqx {
namespace {

constexpr uint32_t kBlock = 64 << 10;

// The version the document code was written against; zlib accepts any
// release of the same major version.
constexpr char kZlibVersion[] = "1.2.3";

// zlib's memory comes from operator new, as the rest of the program's
// does, so running out of it is told alike.
voidpf NewForZlib(voidpf, uInt items, uInt size) {
  try {
    return ::operator new(static_cast<size_t>(items) * size);
  } catch (const std::bad_alloc&) {
    return Z_NULL;
  }
}

void DeleteForZlib(voidpf, voidpf p) { ::operator delete(p); }

// What zlib answers when an allocation of its own failed.
int Failed(int rc) {
  if (rc == Z_MEM_ERROR) throw std::bad_alloc();
  return kInflateZlibFailed;
}

bool Broken(FqxXIOState* stream) {
  return (stream->GetState() & (kIOStateFailed | kIOStateBad)) != 0;
}

class Inflater {
 public:
  Inflater(FqxXInputStream* source, FqxXOutputStream* destination, uint64_t limit)
      : m_source(source), m_destination(destination), m_limit(limit) {}

  // Copied in blocks: the header holds the thumbnail store, which can be
  // larger than memory allows at once.
  int CopyHeader(int64_t headerSize) {
    if (headerSize <= 0) return kInflateHeaderReadFailed;
    // A short header fails before anything is written.
    if (m_source->GetAvailable() < static_cast<uint64_t>(headerSize)) return kInflateHeaderReadFailed;
    if (static_cast<uint64_t>(headerSize) > m_limit) return kInflateTooLarge;
    std::unique_ptr<unsigned char[]> block = std::make_unique_for_overwrite<unsigned char[]>(kBlock);
    uint64_t left = static_cast<uint64_t>(headerSize);
    while (left) {
      const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(left, kBlock));
      // A short header must not be padded out with whatever the block held.
      const uint32_t n = m_source->Read(block.get(), want);
      if (n == 0) return kInflateHeaderReadFailed;
      const int rc = Put(block.get(), n);
      if (rc != kInflateDone) return rc == kInflateWriteFailed ? kInflateHeaderWriteFailed : rc;
      left -= n;
    }
    return kInflateDone;
  }

  int InflateBody() {
    std::unique_ptr<unsigned char[]> in = std::make_unique_for_overwrite<unsigned char[]>(kBlock);
    std::unique_ptr<unsigned char[]> out = std::make_unique_for_overwrite<unsigned char[]>(kBlock);
    // Ended on every way out: the destination may throw (out of memory).
    struct Stream {
      z_stream z{};
      bool ready = false;
      ~Stream() {
        if (ready) inflateEnd(&z);
      }
    } stream;
    stream.z.zalloc = NewForZlib;
    stream.z.zfree = DeleteForZlib;
    if (const int rc = inflateInit_(&stream.z, kZlibVersion, static_cast<int>(sizeof(stream.z))); rc != Z_OK) {
      return Failed(rc);
    }
    stream.ready = true;
    int result = Run(stream.z, in.get(), out.get());
    stream.ready = false;
    if (inflateEnd(&stream.z) != Z_OK) result = kInflateZlibFailed;
    return result;
  }

 private:
  int Run(z_stream& z, unsigned char* in, unsigned char* out) {
    z.next_out = out;
    z.avail_out = kBlock;
    for (;;) {
      if (z.avail_in == 0) {
        const uint32_t n = m_source->Read(in, kBlock);
        if (n == 0 && Broken(m_source)) return kInflateZlibFailed;
        z.next_in = in;
        z.avail_in = n;
      }
      // With the input used up and nothing left to give, zlib answers
      // Z_BUF_ERROR: a cut-short stream fails like a corrupt one.
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        const int put = Put(out, kBlock - z.avail_out);
        return put != kInflateDone ? put : Finish();
      }
      if (rc != Z_OK) return Failed(rc);
      if (z.avail_out == 0) {
        const int put = Put(out, kBlock);
        if (put != kInflateDone) return put;
        z.next_out = out;
        z.avail_out = kBlock;
      }
    }
  }

  int Put(const unsigned char* data, uint32_t size) {
    if (size > m_limit - m_written) return kInflateTooLarge;
    if (size == 0) return kInflateDone;
    if (m_destination->Write(data, size) != size) return kInflateWriteFailed;
    m_written += size;
    return kInflateDone;
  }

  int Finish() {
    m_destination->Flush();
    return Broken(m_destination) ? kInflateWriteFailed : kInflateDone;
  }

  FqxXInputStream* m_source;
  FqxXOutputStream* m_destination;
  uint64_t m_limit;
  uint64_t m_written = 0;
};

// What the output may take: the space free on the file system less a
// sixteenth left for everything else. A device or pipe takes no disk room.
uint64_t RoomFor(int fd) {
  struct stat st;
  struct statvfs vfs;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fstatvfs(fd, &vfs) != 0) return UINT64_MAX;
  uint64_t free = 0;
  if (__builtin_mul_overflow(static_cast<uint64_t>(vfs.f_bavail), static_cast<uint64_t>(vfs.f_frsize), &free)) {
    return UINT64_MAX;
  }
  return free - free / 16;
}

}  // namespace

int InflateStream(FqxXInputStream* source, FqxXOutputStream* destination, int64_t headerSize,
                  uint64_t limit) {
  if (!source) return kInflateNoSource;
  if (!destination) return kInflateNoDestination;
  Inflater inflater(source, destination, limit);
  const int header = inflater.CopyHeader(headerSize);
  if (header != kInflateDone) return header;
  return inflater.InflateBody();
}

int InflateFile(const wchar_t* source, const wchar_t* destination, int64_t headerSize) {
  FqxPtr<FqxFile> in = FqxAdopt(CreateFqxFile(FQX_HERE));
  if (!in) return kInflateNoSource;
  in->Open(source);
  if (!in->IsOpen()) return kInflateNoSource;
  posix_fadvise(in->Native().fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
  FqxPtr<FqxFile> out = FqxAdopt(CreateFqxFile(FQX_HERE));
  if (!out || !out->Create(destination)) return kInflateNoDestination;
  int result = InflateStream(in.get(), out.get(), headerSize, RoomFor(out->Native().fd()));
  // A delayed write error (network file systems) shows only at close.
  if (!out->Native().Close() && result == kInflateDone) result = kInflateWriteFailed;
  return result;
}

}  // namespace fqx
