// The thumbnail store: the JPEG thumbnails of every item of the open
// document in one file of records, and the making of new ones from pictures
// (the image layer, then the image plug-ins) and from videos (Framepick).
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
// interleave. CreateThumb also holds the making lock for its whole run (one
// scratch file, one snapshot folder at a time); set the six making fields
// before it, on the thread that calls it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Thumb/ThumbChunk.h"
#include "platform/posix_file.h"

class HDXDoc;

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

}  // namespace hdx

class CThumbDB : public hdx::ThumbChunkSource {
 public:
  // The box from the settings ([Thumb] Width and Height), three frames,
  // interval 0, no minimum size; Framepick from the program folder.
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

  // Copies the records `doc` (null: g_pCurrentDoc) refers to into a new
  // file, in item order, and gives each item the new offsets. A record that
  // cannot be read is dropped with its offset; a failed write fails the
  // rebuild and changes nothing. True when done or when the store is closed.
  bool RebuildThumbDB(HDXDoc* doc = nullptr);

  // Makes the thumbnails of one file, appends them and adds their offsets
  // to `offsets`; true when any were made. Pictures go through the image
  // layer, then the image plug-ins; videos (when no picture thumbnail was
  // made) through Framepick. Pictures are read from regular files only
  // (no link is followed, no FIFO or device opened).
  bool CreateThumb(const std::wstring& path, std::vector<uint32_t>& offsets, bool picture, bool video);
  // Appends one record holding the JPEG file and adds its offset.
  bool AddThumbDB(const std::wstring& jpegPath, std::vector<uint32_t>& offsets);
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

  bool IsOpen() const;
  bool IsAttached() const;
  std::wstring GetPath() const;

  // Set by the making module from its preset before each CreateThumb.
  int m_maxWidth;
  int m_maxHeight;
  int m_frameCount = 3;
  int m_interval = 0;
  int m_minWidth = 0;
  int m_minHeight = 0;
  // Framepick and how long one run may take.
  std::wstring m_framepickPath;
  int m_framepickWaitMs;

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
  bool AppendLocked(platform::PosixFile& source, uint64_t size, const std::wstring& name, const wchar_t* badAlloc,
                    std::vector<uint32_t>& offsets);
  // OpenThumbDB and DetachThumbArea, as every append starts.
  bool PrepareAppend();
  bool AppendFile(const std::wstring& path, std::vector<uint32_t>& offsets, const wchar_t* openFailed,
                  const wchar_t* badAlloc);

  bool CreateImageThumb(const std::wstring& path, std::vector<uint32_t>& offsets);
  bool CreateSusieThumb(const std::wstring& path, std::vector<uint32_t>& offsets);
  bool CreateVideoThumb(const std::wstring& path, std::vector<uint32_t>& offsets);
  bool ConvertSnapshot(const std::wstring& snapshot, const std::wstring& scratch);

  std::mutex m_makeLock;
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

