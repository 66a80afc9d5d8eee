// A file handle that reads, writes and seeks: the catalog document reader and
// the thumbnail store use it.
#pragma once

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"
#include "platform/posix_file.h"

namespace fqx {

class FqxFile : public FqxObject,
                public FqxXInputStream,
                public FqxXOutputStream,
                public FqxXSeekable,
                public FqxIsNoncopyable {
 public:
  FqxFile() = default;
  const char* GetClassId() const override { return kClassIdFqxFile; }
  FQX_FORWARD_UNKNOWN()
  HRESULT QueryInterface(const GUID& id, void** out) override;

  // Opens an existing regular file (links followed) for reading, with a
  // shared lock; anything else is refused without being opened. The caller
  // tests IsOpen().
  void Open(const wchar_t* path);
  // Creates or truncates a file for writing, held with an exclusive lock.
  bool Create(const wchar_t* path);
  bool Close();
  bool IsOpen() const { return m_file.IsOpen(); }
  platform::PosixFile& Native() { return m_file; }

  // Good (0) while bytes are left, end (1) at the end, failed (2) after a
  // read or write error, bad (4) without an open file.
  int32_t GetState() override;
  uint64_t GetAvailable() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* data, uint32_t count) override;
  void Flush() override {}
  // Origins 0, 1, 2; any other origin returns 0 without moving; -1 when
  // closed or on failure.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override;

  // Bytes moved by the last Read or Write.
  uint32_t LastCount() const { return m_lastCount; }

 private:
  platform::PosixFile m_file;
  uint32_t m_lastCount = 0;
  bool m_failed = false;
};

FqxFile* CreateFqxFile(int line, const char* file);

}  // namespace fqx
