/*
 * Keeps the thumbnail store in one POSIX file and moves records in and out of it with positioned
 * reads and writes in 64 KiB blocks, under the store's mutex. AreaLocked turns the store's state
 * into a base and length: the attached area inside the document, or the whole of an own file;
 * every read adds that base to a record offset. Appends and rebuilds first detach, so new bytes
 * only go to a file the store made, and a failed append or copy cuts its file back to its old end.
 * Files made here are deleted whenever the store closes or takes another file.
 */
#include "Thumb/ThumbDB.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "Main/LibraryLog.h"
#include "Main/TempFiles.h"
#include "Main/TextLog.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/io/fqx_stream.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"

using platform::PosixFile;

namespace hdx {

// Maps 2^32 - 1 and above to 0: 100 gives 100, 0xFFFFFFFF gives 0.
uint32_t NarrowFileSize(uint64_t size) { return size < 0xFFFFFFFFull ? static_cast<uint32_t>(size) : 0; }

}  // namespace hdx

namespace {

// Copies go in blocks of this size; nothing is ever read whole.
constexpr size_t kBlock = 64 * 1024;

// pwrite may write fewer bytes than asked, so it loops; EINTR retries, while an error or a
// zero-byte write fails.
bool WriteAt(int fd, const void* data, size_t count, uint64_t pos) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, p, count, static_cast<off_t>(pos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
    pos += static_cast<uint64_t>(n);
  }
  return true;
}

// Exactly `count` bytes or false: a short read means the file is not what
// its lengths say.
bool ReadAt(PosixFile& file, void* buffer, size_t count, uint64_t pos) {
  return file.PRead(buffer, count, pos) == static_cast<int64_t>(count);
}

// Allocation failure is reported as false rather than thrown, so callers can log and back out.
bool Block(std::vector<uint8_t>* buffer) {
  try {
    buffer->resize(kBlock);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void RemoveFile(const std::wstring& path) {
  if (!path.empty()) ::unlink(platform::EncodeOsName(path).c_str());
}

// A new empty temporary file, opened to read and write.
bool CreateTempStore(const wchar_t* prefix, PosixFile* file, std::wstring* path) {
  *path = MakeTempFile(std::wstring(prefix));
  if (path->empty()) return false;
  // O_NOFOLLOW refuses a link in the file's place and mode 0600 keeps the file to its owner; if
  // opening fails, the made file is removed and the path cleared.
  if (file->Open(*path, O_RDWR | O_TRUNC | O_NOFOLLOW, 0600)) return true;
  RemoveFile(*path);
  path->clear();
  return false;
}

}  // namespace

CThumbDB::CThumbDB() = default;

CThumbDB::~CThumbDB() { Close(); }

// A function-local static, built on the first call; C++ runs that construction once even when
// threads race to the first call.
CThumbDB& GetThumbDB() {
  static CThumbDB store;
  return store;
}

bool CThumbDB::IsOpen() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_file.IsOpen();
}

bool CThumbDB::IsAttached() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_attached != 0;
}

std::wstring CThumbDB::GetPath() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_path;
}

// Deletes the file only when the store made it, using m_path before clearing it; resetting
// m_attached here is what makes a later file count whole.
void CThumbDB::CloseLocked() {
  if (m_file.IsOpen()) m_file.Close();
  if (m_owned) RemoveFile(m_path);
  m_path.clear();
  m_owned = false;
  m_attached = 0;
  m_areaOffset = 0;
  m_areaLength = 0;
}

void CThumbDB::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  CloseLocked();
}

// Callers hold m_lock. The old file is closed, and deleted if owned, before the new one replaces
// it.
void CThumbDB::TakeFileLocked(PosixFile&& file, const std::wstring& path, bool owned) {
  CloseLocked();
  m_file = std::move(file);
  m_path = path;
  m_owned = owned;
}

bool CThumbDB::OpenThumbDBLocked() {
  // An attached store also counts as open, so this leaves it attached.
  if (m_file.IsOpen()) return true;
  PosixFile file;
  std::wstring path;
  if (!CreateTempStore(L"HDXTHUMB", &file, &path)) return false;
  TakeFileLocked(std::move(file), path, true);
  return true;
}

bool CThumbDB::OpenThumbDB() {
  std::lock_guard<std::mutex> hold(m_lock);
  return OpenThumbDBLocked();
}

// Opened before taking the lock, so a slow open does not block other threads; a failed open leaves
// the store unchanged.
bool CThumbDB::OpenFile(const std::wstring& path) {
  PosixFile file;
  if (!file.Open(path, O_RDWR)) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  TakeFileLocked(std::move(file), path, false);
  return true;
}

bool CThumbDB::AttachThumbArea(const std::wstring& path, uint64_t offset, uint64_t length) {
  // Only ever read in place: a stray write must not reach the user's document.
  PosixFile file;
  // What is not a file is refused before it is opened, as the document is.
  if (!file.OpenRegularFollowingLinks(path)) return false;
  const int64_t size = file.Size();
  // Written as length > size - offset so offset + length cannot overflow: with size 1000 and
  // offset 900, any length above 100 is refused.
  if (size < 0 || offset > static_cast<uint64_t>(size) || length > static_cast<uint64_t>(size) - offset ||
      length > hdx::kThumbStoreMaxBytes)
    return false;
  std::lock_guard<std::mutex> hold(m_lock);
  TakeFileLocked(std::move(file), path, false);
  m_attached = 1;
  m_areaOffset = offset;
  m_areaLength = length;
  return true;
}

bool CThumbDB::DetachLocked() {
  if (!m_file.IsOpen() || !m_attached) return true;
  PosixFile copy;
  std::wstring path;
  // Record offsets stay valid: the copy puts the area's first byte at 0, and after TakeFileLocked
  // the base becomes 0 too.
  if (!CreateTempStore(L"HDX", &copy, &path)) return false;
  std::vector<uint8_t> buffer;
  bool ok = Block(&buffer);
  for (uint64_t done = 0; ok && done < m_areaLength;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, m_areaLength - done));
    ok = ReadAt(m_file, buffer.data(), n, m_areaOffset + done) && WriteAt(copy.fd(), buffer.data(), n, done);
    done += n;
  }
  if (!ok) {
    copy.Close();
    RemoveFile(path);
    return false;  // still attached
  }
  TakeFileLocked(std::move(copy), path, true);
  return true;
}

bool CThumbDB::DetachThumbArea() {
  std::lock_guard<std::mutex> hold(m_lock);
  return DetachLocked();
}

bool CThumbDB::PrepareAppend() {
  std::lock_guard<std::mutex> hold(m_lock);
  return OpenThumbDBLocked() && DetachLocked();
}

bool CThumbDB::AreaLocked(uint64_t* base, uint64_t* length) {
  if (!m_file.IsOpen()) return false;
  // Attached: only the recorded area, since the document file continues past it. Otherwise the
  // file's current size is the store.
  if (m_attached) {
    *base = m_areaOffset;
    *length = m_areaLength;
    return true;
  }
  const int64_t size = m_file.Size();
  if (size < 0) return false;
  *base = 0;
  *length = static_cast<uint64_t>(size);
  return true;
}

bool CThumbDB::RecordLengthLocked(uint32_t offset, uint32_t* length) {
  uint64_t base = 0, area = 0;
  if (!AreaLocked(&base, &area)) return false;
  // The whole record must lie inside the store: an attached store's file
  // goes on with the compressed body, and a length from a damaged file
  // could name gigabytes.
  if (offset >= area || area - offset < 4) return false;
  uint8_t field[4];
  if (!ReadAt(m_file, field, sizeof field, base + offset)) return false;
  *length = fqx::GetU32(field);
  // With area 100 and offset 90, the length may be at most 6; offset 98 has already failed above,
  // as only 2 bytes remain.
  return *length <= area - offset - 4;
}

bool CThumbDB::AppendLocked(const ReadSource& read, uint64_t size, const std::wstring& name, const wchar_t* badAlloc,
                            std::vector<uint32_t>& offsets) {
  const int64_t end = m_file.Size();
  // An attached store is refused: callers detach before calling, and appends go only to the
  // store's own file.
  if (end < 0 || m_attached) {
    hdx::TextLogPrintf(L"hdx.ThumbDB> Could not append thumbnail. (%s)", name.c_str());
    return false;
  }
  const uint64_t oldEnd = static_cast<uint64_t>(end);
  // size is checked alone first, so oldEnd + 4 + size cannot overflow; together the checks keep
  // every record offset below kThumbStoreMaxBytes.
  if (size > hdx::kThumbStoreMaxBytes || oldEnd + 4 + size > hdx::kThumbStoreMaxBytes) {
    hdx::TextLogPrintf(L"hdx.ThumbDB> Thumb database would reach 4 GiB. (%s)", name.c_str());
    return false;
  }
  std::vector<uint8_t> buffer;
  if (!Block(&buffer)) {
    if (badAlloc) hdx::TextLogPrintf(badAlloc, name.c_str());
    return false;
  }
  uint8_t field[4];
  fqx::PutU32(field, static_cast<uint32_t>(size));
  bool ok = WriteAt(m_file.fd(), field, sizeof field, oldEnd);
  for (uint64_t done = 0; ok && done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, size - done));
    // The source shrinking under us is as much a failure as a full disk.
    ok = read(buffer.data(), n) && WriteAt(m_file.fd(), buffer.data(), n, oldEnd + 4 + done);
    done += n;
  }
  if (!ok) {
    // A length field without its bytes would misplace every later record.
    [[maybe_unused]] const int cut = ::ftruncate(m_file.fd(), static_cast<off_t>(oldEnd));
    hdx::TextLogPrintf(L"hdx.ThumbDB> Could not append thumbnail. (%s)", name.c_str());
    return false;
  }
  // The record's offset is the file's old end, below 2^32 by the check above, so the narrowing
  // keeps it whole.
  offsets.push_back(static_cast<uint32_t>(oldEnd));
  return true;
}

bool CThumbDB::AppendFile(const std::wstring& path, std::vector<uint32_t>& offsets, const wchar_t* openFailed,
                          const wchar_t* badAlloc) {
  PosixFile source;
  if (!source.Open(path, O_RDONLY)) {
    if (openFailed) hdx::TextLogPrintf(openFailed, path.c_str());
    return false;
  }
  // Opened and measured before the lock; this size fixes how many bytes are copied, whatever the
  // file holds later.
  const int64_t size = source.Size();
  std::lock_guard<std::mutex> hold(m_lock);
  if (size < 0 || !OpenThumbDBLocked() || !DetachLocked()) {
    hdx::TextLogPrintf(L"hdx.ThumbDB> Could not append thumbnail. (%s)", path.c_str());
    return false;
  }
  // The source shrinking under us is as much a failure as a full disk.
  auto read = [&source](uint8_t* into, size_t n) { return source.Read(into, n) == static_cast<int64_t>(n); };
  return AppendLocked(read, static_cast<uint64_t>(size), path, badAlloc, offsets);
}

bool CThumbDB::AppendThumbBytes(const std::vector<uint8_t>& jpeg, const std::wstring& name,
                                std::vector<uint32_t>& offsets) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!OpenThumbDBLocked() || !DetachLocked()) {
    hdx::TextLogPrintf(L"hdx.ThumbDB> Could not append thumbnail. (%s)", name.c_str());
    return false;
  }
  size_t at = 0;
  // Hands out the vector in order; AppendLocked asks for exactly jpeg.size() bytes in total, so
  // `at` never runs past the end.
  auto read = [&](uint8_t* into, size_t n) {
    std::memcpy(into, jpeg.data() + at, n);
    at += n;
    return true;
  };
  return AppendLocked(read, jpeg.size(), name, nullptr, offsets);
}

// Logs a line when the JPEG cannot be opened; AppendThumbFile differs only in leaving that line
// out and taking the bad-alloc line from its caller.
bool CThumbDB::AddThumbDB(const std::wstring& jpegPath, std::vector<uint32_t>& offsets) {
  return AppendFile(jpegPath, offsets, L"hdx.CThumbDB.AddThumbDB> Could not open file. (%s)",
                    L"hdx.CThumbDB.AddThumbDB> Bad alloc. (%s)");
}

bool CThumbDB::AppendThumbFile(const std::wstring& jpegPath, std::vector<uint32_t>& offsets, const wchar_t* badAlloc) {
  return AppendFile(jpegPath, offsets, nullptr, badAlloc);
}

bool CThumbDB::CreateThumb(const std::wstring& path, std::vector<uint32_t>& offsets, bool picture, bool video,
                           const hdx::ThumbMakeOptions& options) {
  // Forwards to the maker without taking m_lock here.
  return m_maker.CreateThumb(path, offsets, picture, video, options);
}

bool CThumbDB::GetThumbFile(uint32_t offset, std::wstring* outPath) {
  std::lock_guard<std::mutex> hold(m_lock);
  // A closed store is opened first; being new and empty, it has no records, so the length check
  // then fails.
  if (!OpenThumbDBLocked()) return false;
  uint64_t base = 0, area = 0;
  uint32_t length = 0;
  if (!AreaLocked(&base, &area) || !RecordLengthLocked(offset, &length)) return false;
  hdx::LibraryLogLine(LOG_CHANNEL_TRACE, fqx::FormatString(L"hdx.ThumbDB.GetThumbFile: image size = %u", length));
  const std::wstring path = MakeTempFile(std::wstring(L"HDXTHUMB"));
  if (path.empty()) {
    hdx::TextLogAddLine(L"Could not create temporary file for thumbnail.");
    return false;
  }
  PosixFile out;
  std::vector<uint8_t> buffer;
  // O_NOFOLLOW and 0600 as for the store's own files; the body starts 4 bytes past the record's
  // offset.
  bool ok = out.Open(path, O_WRONLY | O_TRUNC | O_NOFOLLOW, 0600) && Block(&buffer);
  for (uint64_t done = 0; ok && done < length;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, length - done));
    ok = ReadAt(m_file, buffer.data(), n, base + offset + 4 + done) && out.Write(buffer.data(), n) >= 0;
    done += n;
  }
  // Close is always called and its failure fails the copy too; any failure removes the temporary
  // file, so the caller never gets a partial JPEG.
  ok = out.Close() && ok;
  if (!ok) {
    RemoveFile(path);
    return false;
  }
  *outPath = path;
  return true;
}

bool CThumbDB::WriteThumbFile(fqx::FqxXOutputStream* out) {
  if (!out) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  uint64_t base = 0, length = 0;
  if (!AreaLocked(&base, &length)) {
    hdx::TextLogAddLine(L"ThumbDB.WriteThumbFile> Could not open thumb database.");
    return false;
  }
  std::vector<uint8_t> buffer;
  if (!Block(&buffer)) {
    hdx::TextLogAddLine(L"ThumbDB.WriteThumbFile> Bad alloc.");
    return false;
  }
  // A store of length 0 writes nothing and succeeds.
  for (uint64_t done = 0; done < length;) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kBlock, length - done));
    if (!ReadAt(m_file, buffer.data(), n, base + done) || out->Write(buffer.data(), n) != n) return false;
    done += n;
  }
  return true;
}

uint64_t CThumbDB::ThumbStoreLength() {
  std::lock_guard<std::mutex> hold(m_lock);
  uint64_t base = 0, length = 0;
  // A closed store reports 0, and the writer then adds no chunk.
  return AreaLocked(&base, &length) ? length : 0;
}

bool CThumbDB::WriteThumbStore(fqx::FqxXOutputStream* out) { return WriteThumbFile(out); }

// BadRecord means the source record could not be read, WriteFailed that the output could not take
// it; the rebuild drops the first and stops on the second.
CThumbDB::CopyResult CThumbDB::CopyRecordLocked(uint32_t offset, int outFd, uint64_t outPos, uint64_t* copied) {
  uint64_t base = 0, area = 0;
  uint32_t length = 0;
  if (!AreaLocked(&base, &area) || !RecordLengthLocked(offset, &length)) return CopyResult::BadRecord;
  // A record that would carry the output past the chunk limit counts as a write failure, not a bad
  // record.
  if (outPos + 4 + length > hdx::kThumbStoreMaxBytes) return CopyResult::WriteFailed;
  std::vector<uint8_t> buffer;
  if (!Block(&buffer)) {
    hdx::TextLogAddLine(L"ThumbDB.WriteOneThumbFile> Bad alloc (file buffer)");
    return CopyResult::WriteFailed;
  }
  uint8_t field[4];
  fqx::PutU32(field, length);
  CopyResult result = WriteAt(outFd, field, sizeof field, outPos) ? CopyResult::Copied : CopyResult::WriteFailed;
  for (uint64_t done = 0; result == CopyResult::Copied && done < length;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, length - done));
    if (!ReadAt(m_file, buffer.data(), n, base + offset + 4 + done))
      result = CopyResult::BadRecord;
    else if (!WriteAt(outFd, buffer.data(), n, outPos + 4 + done))
      result = CopyResult::WriteFailed;
    done += n;
  }
  if (result != CopyResult::Copied) {
    // Partial bytes are cut off; if that cut fails, the output holds stray bytes, so even a bad
    // record becomes WriteFailed.
    if (::ftruncate(outFd, static_cast<off_t>(outPos)) != 0) result = CopyResult::WriteFailed;
    return result;
  }
  *copied = 4 + uint64_t{length};
  return result;
}

bool CThumbDB::WriteOneThumbFile(uint32_t offset, PosixFile& out) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_file.IsOpen()) {
    hdx::TextLogAddLine(L"ThumbDB.WriteOneThumbFile> Could not open thumb database.");
    return false;
  }
  const int64_t end = out.Size();
  uint64_t copied = 0;
  // The record goes at the output's current end; a negative size from an error fails before
  // copying.
  return end >= 0 && CopyRecordLocked(offset, out.fd(), static_cast<uint64_t>(end), &copied) == CopyResult::Copied;
}

hdx::ThumbRebuild CThumbDB::RebuildThumbDB(std::vector<std::vector<uint32_t>>& lists) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_file.IsOpen()) return hdx::ThumbRebuild::kNotOpen;
  PosixFile fresh;
  std::wstring path;
  if (!CreateTempStore(L"HDX", &fresh, &path)) {
    hdx::TextLogAddLine(L"Could not create new thumb database.");
    return hdx::ThumbRebuild::kFailed;
  }
  // First copy, then hand out the new offsets: a rebuild that fails
  // half-way must leave every list pointing into the old store.
  std::vector<std::vector<uint32_t>> copies;
  // Offsets in the new file follow one another: records of 96 and 200 bytes get offsets 0 and 100,
  // as each copy adds 4 plus its length.
  uint64_t length = 0;
  bool failed = false;
  try {
    for (const std::vector<uint32_t>& list : lists) {
      std::vector<uint32_t> copy;
      // A repeated offset, in one list or two, is copied once for each time it appears.
      for (uint32_t offset : list) {
        uint64_t copied = 0;
        const CopyResult r = CopyRecordLocked(offset, fresh.fd(), length, &copied);
        if (r == CopyResult::WriteFailed) {
          failed = true;
          break;
        }
        // A BadRecord adds nothing, so its offset drops out of the new list.
        if (r == CopyResult::Copied) {
          copy.push_back(static_cast<uint32_t>(length));
          length += copied;
        }
      }
      if (failed) break;
      copies.push_back(std::move(copy));
    }
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) {
    fresh.Close();
    RemoveFile(path);
    hdx::TextLogAddLine(L"Could not write new thumb database.");
    return hdx::ThumbRebuild::kFailed;
  }
  // Only now are the lists replaced and the new file taken; TakeFileLocked deletes the old file if
  // the store made it.
  lists = std::move(copies);
  TakeFileLocked(std::move(fresh), path, true);
  return hdx::ThumbRebuild::kRebuilt;
}
