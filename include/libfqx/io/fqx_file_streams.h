// Input and output streams over files, used by the structured-text files
// and the importers.
#pragma once

#include <memory>
#include <vector>

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"
#include "platform/posix_file.h"

namespace fqx {

class FqxInputFileStream : public FqxObject,
                           public FqxIOStream,
                           public FqxXInputStream,
                           public FqxIsNoncopyable {
 public:
  FqxInputFileStream() = default;
  const char* GetClassId() const override { return kClassIdFqxInputFileStream; }
  FQX_FORWARD_UNKNOWN()
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Opens a regular file for reading. On failure the state stays as it
  // was and errno tells why (EISDIR for a folder).
  bool Open(const wchar_t* path);

  int32_t GetState() override { return m_state; }
  uint64_t GetAvailable() override { return m_left; }
  // End (1) once every byte was read; a read error shows as bad (4), a file
  // that shrank under us as end and failed (3).
  uint32_t Read(void* buffer, uint32_t count) override;

 private:
  platform::PosixFile m_file;
  // Buffered like a standard file stream, so byte-at-a-time readers on top
  // do not cost a system call per byte.
  std::vector<uint8_t> m_buffer;
  size_t m_pos = 0;
  int32_t m_state = kIOStateGood;
  uint64_t m_left = 0;
};

class FqxOutputFileStream : public FqxObject,
                            public FqxIOStream,
                            public FqxXOutputStream,
                            public FqxXSeekable,
                            public FqxIsNoncopyable {
 public:
  FqxOutputFileStream() = default;
  ~FqxOutputFileStream() override;
  const char* GetClassId() const override { return kClassIdFqxOutputFileStream; }
  FQX_FORWARD_UNKNOWN()
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Creates or truncates the file; failure sets the failed bit.
  bool Open(const wchar_t* path);
  virtual bool IsOpen() const { return m_file.IsOpen(); }
  // Writes out what is buffered and closes; a failure sets the failed bit.
  virtual void Close();

  int32_t GetState() override { return m_state; }
  // Bytes accepted; once a write to the file failed, 0 and the bad bit.
  uint32_t Write(const void* data, uint32_t count) override;
  // Writes the buffer out; a failure sets the bad bit.
  void Flush() override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override;

 private:
  bool WriteOut();

  platform::PosixFile m_file;
  std::vector<uint8_t> m_buffer;
  int32_t m_state = kIOStateGood;
};

FqxInputFileStream* CreateFqxInputFileStream(int line, const char* file);
FqxOutputFileStream* CreateFqxOutputFileStream(int line, const char* file);

}  // namespace fqx
