// Where the EXIF reader takes its bytes from: memory, an open file or a
// library input stream, read through one small buffer so markers can be
// taken byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class PosixFile;
}

namespace fqx {

class FqxXInputStream;

class ExifByteSource {
 public:
  static constexpr uint64_t kUnknown = UINT64_MAX;

  virtual ~ExifByteSource() = default;

  // The next byte, or -1 at the end or after a read error.
  int ReadByte();
  // Up to `count` bytes; fewer only at the end or after a read error.
  size_t Read(uint8_t* out, size_t count);
  // Bytes still to come, or kUnknown; lets a reader refuse a length the
  // source cannot hold before allocating for it.
  uint64_t Available();

 protected:
  // Up to `count` fresh bytes; 0 at the end or on error.
  virtual size_t Fill(uint8_t* out, size_t count) = 0;
  // Bytes left behind what Fill has handed out, or kUnknown.
  virtual uint64_t Unfilled() = 0;

 private:
  bool Refill();

  std::vector<uint8_t> m_buffer;
  size_t m_pos = 0;
};

class ExifMemorySource : public ExifByteSource {
 public:
  ExifMemorySource(const void* data, size_t size)
      : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

 protected:
  size_t Fill(uint8_t* out, size_t count) override;
  uint64_t Unfilled() override { return m_size - m_pos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Files and streams may not know their size (pipes, /proc), and a section is
// at most 64 KiB, so these do not tell.
class ExifFileSource : public ExifByteSource {
 public:
  explicit ExifFileSource(platform::PosixFile& file) : m_file(file) {}

 protected:
  size_t Fill(uint8_t* out, size_t count) override;
  uint64_t Unfilled() override { return kUnknown; }

 private:
  platform::PosixFile& m_file;
};

class ExifStreamSource : public ExifByteSource {
 public:
  explicit ExifStreamSource(FqxXInputStream& in) : m_in(in) {}

 protected:
  size_t Fill(uint8_t* out, size_t count) override;
  uint64_t Unfilled() override { return kUnknown; }

 private:
  FqxXInputStream& m_in;
};

}  // namespace fqx
