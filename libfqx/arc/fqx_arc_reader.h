// A libarchive reader set up for the formats of one archiver, yielding
// members as the interface's records. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "libfqx/arc/fqx_arc_library.h"
#include "platform/posix_file.h"

struct archive;
struct archive_entry;

namespace fqx::arc_detail {

// True when archiver `id` has a reader here.
bool HasReader(int32_t id);

class ArcReader {
 public:
  explicit ArcReader(int32_t id);
  ~ArcReader();
  ArcReader(const ArcReader&) = delete;
  ArcReader& operator=(const ArcReader&) = delete;

  // 0, or the error code of the failure. Only a regular file is opened
  // (no link, FIFO or device: ERROR_NOT_FIND_ARC_FILE). For the tar
  // archiver the file's name decides what the content may be: tar only
  // where the name says tar (".tar", ".tgz", ".tar.gz", ...); a bare
  // compressed file is one member named after the file, empty or not.
  int OpenFile(const std::wstring& path);
  // The bytes must outlive the reader; `name` plays the file's name.
  int OpenMemory(const void* data, size_t size, const std::wstring& name);

  // 0 with the next member in `info` and its attribute bits, -1 when the
  // members ran out, else an error code; after an error every call gives it
  // again. The first call fails with ERROR_NOT_ARC_FILE when no format of the
  // archiver recognises the data. A bare compressed stream has no stored
  // size: when `measureLimit` is above 0 its data is read to count it, and a
  // count beyond the limit gives size 0.
  int Next(INDIVIDUALINFO* info, uint32_t* attributes, uint64_t measureLimit);

  // The member Next returned last: a plain file (no link, device or folder)
  // whose data may be read, and whether that data is encrypted.
  bool CurrentIsPlainFile() const;
  bool CurrentIsEncrypted() const;
  // Reads the current member's data: bytes read, 0 at its end, or minus an
  // error code.
  int64_t ReadData(void* buffer, size_t size);

 private:
  int Start(const std::wstring& name);
  int Fail(int code);
  int ErrorFromArchive() const;

  int32_t m_id;
  platform::PosixFile m_file;  // outlives m_archive, which reads from it
  struct archive* m_archive = nullptr;
  struct archive_entry* m_entry = nullptr;
  std::wstring m_rawName;  // the member name of a bare compressed stream
  bool m_tarName = false;
  // A bare compressed stream with nothing in it: its one member, made here
  // because no format of libarchive yields it.
  enum class EmptyMember { kNone, kCurrent, kGiven } m_emptyMember = EmptyMember::kNone;
  bool m_first = true;
  int m_error = 0;
};

}  // namespace fqx::arc_detail
