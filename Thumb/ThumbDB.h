// The thumbnail store: the JPEG thumbnails of every item of the open
// document in one file of records. Making new ones is the maker's job
// (ThumbMaker.h); the store runs one for CreateThumb.
//
// A record is a u32 length (little-endian) and that many bytes of a JPEG
// file, back to back from the store's first byte; a thumbnail's offset is
// where its length field lies, relative to that byte. No header, no index:
// records are only appended, and those nobody refers to any more stay until
// RebuildThumbDB compacts the store. The store travels inside the document
// file as its top-level "thmb" chunk, which must stay below 4 GiB: an append
// that would take the store past kThumbStoreMaxBytes is refused.
//
// The store is closed, attached (read in place inside the opened document,
// which is opened read-only) or a file of its own in the private temporary
// folder. Every append first moves an attached store into a file of its
// own; so does every save. Files the store made itself are deleted when it
// closes or moves on from them.
//
// Threads: the UI thread, the making worker, the document writer and the
// file list's renderer all call in. Every operation takes the store's lock
// for its whole run and reads and writes at explicit offsets, so no two ever
// interleave.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Thumb/ThumbChunk.h"
#include "Thumb/ThumbMaker.h"
#include "platform/posix_file.h"

namespace fqx {
class FqxXOutputStream;
}

namespace hdx {

// A "thmb" chunk is its 16-byte header and the store, and no chunk reaches
// 4 GiB; this also keeps every offset below the 2^32 - 1 that narrowing
// would turn into 0.
inline constexpr uint64_t kThumbStoreMaxBytes = 0xFFFFFFFFull - 16;

// The value when it is below 2^32 - 1, else 0.
uint32_t NarrowFileSize(uint64_t size);

// How a rebuild of the store ended.
enum class ThumbRebuild {
  kNotOpen,  // nothing to do: the store is closed
  kRebuilt,
  kFailed,  // the store and the lists are as they were
};

}  // namespace hdx

class CThumbDB : public hdx::ThumbChunkSource, public hdx::ThumbRecordSink {
 public:
  // Closed; the first append or request opens an empty store.
  CThumbDB();
  // Closes the store.
  ~CThumbDB() override;
  CThumbDB(const CThumbDB&) = delete;
  CThumbDB& operator=(const CThumbDB&) = delete;

  // True when the store is open; otherwise a new empty file "HDXTHUMB..."
  // becomes the store.
  bool OpenThumbDB();
  // An existing file becomes the store (read and write); it is not deleted
  // on close.
  bool OpenFile(const std::wstring& path);
  // The area of `length` bytes at `offset` inside the document file becomes
  // the store, opened read-only. False when the file cannot be opened or is
  // shorter than the area; the store is then as it was.
  bool AttachThumbArea(const std::wstring& path, uint64_t offset, uint64_t length);
  // Copies an attached store into a file of its own; true when it is not
  // open, not attached, or was moved.
  bool DetachThumbArea();
  // Closes the file, forgets the path and the area, and deletes the file
  // when the store made it.
  void Close();

  // Copies the records `lists` refer to into a new file, list after list,
  // and gives each list the offsets of its copies. An offset whose record
  // cannot be read is dropped from its list; a failed write fails the
  // rebuild and changes neither the store nor the lists. Which items the
  // lists belong to is the caller's: hdx::RebuildThumbStore walks a document.
  hdx::ThumbRebuild RebuildThumbDB(std::vector<std::vector<uint32_t>>& lists);

  // The maker's CreateThumb, appending here.
  bool CreateThumb(const std::wstring& path, std::vector<uint32_t>& offsets, bool picture, bool video,
                   const hdx::ThumbMakeOptions& options);
  // Appends one record holding `jpeg` and adds its offset; `name` names it
  // in the lines for what fails.
  bool AppendThumbBytes(const std::vector<uint8_t>& jpeg, const std::wstring& name, std::vector<uint32_t>& offsets);
  // Appends one record holding the JPEG file and adds its offset.
  bool AddThumbDB(const std::wstring& jpegPath, std::vector<uint32_t>& offsets) override;
  // Copies the JPEG of the record at `offset` into a new temporary file,
  // which the caller owns. False for an offset or length outside the store.
  bool GetThumbFile(uint32_t offset, std::wstring* outPath);
  // Writes the whole store to `out`.
  bool WriteThumbFile(fqx::FqxXOutputStream* out);
  // Appends one record, length field and bytes, to `out` at its end.
  bool WriteOneThumbFile(uint32_t offset, platform::PosixFile& out);

  // ThumbChunkSource, for the document writer.
  uint64_t ThumbStoreLength() override;
  bool WriteThumbStore(fqx::FqxXOutputStream* out) override;

  // ThumbRecordSink, for the maker. PrepareAppend is OpenThumbDB and
  // DetachThumbArea, as every append starts.
  bool PrepareAppend() override;
  bool AppendThumbFile(const std::wstring& jpegPath, std::vector<uint32_t>& offsets, const wchar_t* badAlloc) override;

  bool IsOpen() const;
  bool IsAttached() const;
  std::wstring GetPath() const;

 private:
  enum class CopyResult { Copied, BadRecord, WriteFailed };

  bool OpenThumbDBLocked();
  bool DetachLocked();
  void CloseLocked();
  void TakeFileLocked(platform::PosixFile&& file, const std::wstring& path, bool owned);
  // Where the store lies in its file.
  bool AreaLocked(uint64_t* base, uint64_t* length);
  // The record's length when the record lies wholly inside the store.
  bool RecordLengthLocked(uint32_t offset, uint32_t* length);
  CopyResult CopyRecordLocked(uint32_t offset, int outFd, uint64_t outPos, uint64_t* copied);
  // Appends `size` bytes of `source` as one record; a failure leaves the
  // store as it was. `badAlloc` (may be null) is the line for no buffer.
  // Fills the buffer with the next bytes of the record; false on failure.
  using ReadSource = std::function<bool(uint8_t* into, size_t count)>;
  bool AppendLocked(const ReadSource& read, uint64_t size, const std::wstring& name, const wchar_t* badAlloc,
                    std::vector<uint32_t>& offsets);
  bool AppendFile(const std::wstring& path, std::vector<uint32_t>& offsets, const wchar_t* openFailed,
                  const wchar_t* badAlloc);

  hdx::ThumbMaker m_maker{*this};
  mutable std::mutex m_lock;  // guards every member below
  platform::PosixFile m_file;
  std::wstring m_path;
  int m_attached = 0;
  uint64_t m_areaOffset = 0;
  uint64_t m_areaLength = 0;
  bool m_owned = false;  // the store made m_path and deletes it
};

// The one store, made on first use and closed at process exit.
CThumbDB& GetThumbDB();

