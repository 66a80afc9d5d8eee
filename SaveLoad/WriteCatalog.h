// The writer of the uncompressed catalog document (layout: CatalogFileLayout.h)
// and the worker that runs it for the saving dialog.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SaveLoad/CatalogFileStatus.h"
#include "SaveLoad/DataStream.h"
#include "libfqx/thread/fqx_mfc_thread.h"
#include "libfqx/thread/fqx_message_bridge.h"

class HDXDoc;

namespace hdx {

class Catalog;
class CatalogCategory;
class CatalogExtensionExif;
class CatalogExtensionMp3Tag;
class CatalogExtensionVideoCodec2;
class CatalogFolder;
class CatalogItem;
class CatalogOutput;
class ThumbChunkSource;
struct CatalogSaveJob;

// Writes one document to `out`, which must outlive the writer. The model is
// only read; one thread. Every failure logs one line on the library log's
// error channel and nothing is written after the failing step. A chunk that
// would reach 4 GiB, or a value the reader would refuse, fails the write.
class CatalogWriter {
 public:
  CatalogWriter(const HDXDoc& doc, CatalogOutput& out);
  CatalogWriter(const CatalogWriter&) = delete;
  CatalogWriter& operator=(const CatalogWriter&) = delete;

  // The store copied into the top-level "thmb" chunk; none without it.
  void SetThumbSource(ThumbChunkSource* thumbs) { m_thumbs = thumbs; }
  // Progress is sent to `target`; 1 / number of catalogs is stored into
  // `stepFactor` (may be null) before the first catalog.
  void SetProgress(fqx::MessageBridge* bridge, fqx::MessageTargetId target, std::atomic<double>* stepFactor);
  // Once `*cancel` is set (any thread) the write stops after the item at
  // hand and ends with CatalogFileCode::Cancelled; a write that fails after
  // that is the cancel too, and logs nothing. Must outlive the writer.
  void SetCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }

  CatalogFileStatus Write();

 private:
  // Lines of one chunk kind's failed writes; null where a step has none.
  struct Lines {
    const wchar_t* header;
    const wchar_t* data;
    const wchar_t* update;
  };
  // A chunk with children whose header is written again at its end.
  struct OpenChunk {
    uint64_t start = 0;
    uint32_t tag = 0;
    uint32_t ownEnd = 0;  // header size plus own data
  };

  bool Failed() const { return !m_status.ok(); }
  bool CancelRequested() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
  void Fail(CatalogFileCode code, const std::wstring& line, uint32_t tag = 0);
  void FailTooLarge(uint32_t tag);
  void FailTooDeep(uint32_t tag);
  // One write call; a failed or short one logs `line` (short: plus " (size)").
  bool Put(const void* data, size_t count, const wchar_t* line, uint32_t tag);
  bool PutHeader(uint32_t tag, uint32_t total, uint32_t ownEnd, const wchar_t* line);
  bool WriteLeaf(uint32_t tag, const Lines& lines);  // own data from m_own
  bool BeginParent(uint32_t tag, const Lines& lines, OpenChunk* chunk);
  bool EndParent(const OpenChunk& chunk, const Lines& lines);

  // String gathering (m_strings) and own data (m_own).
  void ResetStrings();
  // Appends the text's UTF-16 bytes and a terminator; offset and length are
  // those of the stored text (length 0 and nothing stored when it is empty).
  bool AddString(std::wstring_view text, uint32_t* offset, uint32_t* length);
  bool AddPaddedString(std::wstring_view text, uint32_t* length);
  bool StartOwn(uint32_t headSize, bool padStrings);  // head zeroed, strings behind it
  uint8_t* Own() { return m_own.data(); }

  void WriteCatalogHeader();
  void WritePasswordChunk();
  void WriteThumbChunk();
  void WriteCategoryChunks();
  void WriteCatalogChunk(const Catalog& catalog);
  void WriteItemTree(const Catalog& catalog);
  bool WriteCatalogRecord(const Catalog& catalog);
  void WritePropertyChunk(const Catalog& catalog);
  void WritePresetChunk(const Catalog& catalog);
  void WriteDvdChunks(const Catalog& catalog);
  void WriteFlagChunk();
  bool BuildItemRecord(const CatalogItem& item, uint32_t parentId);  // into m_own
  void WriteFileChunk(const CatalogItem& item, uint32_t parentId, bool ordered);
  bool BeginDirChunk(const CatalogItem& item, uint32_t parentId, OpenChunk* chunk);
  void EndDirChunk(const CatalogItem& item, const OpenChunk& chunk, bool ordered);
  void WriteHashChunks(const CatalogItem& item);
  void WriteStringChunk(uint32_t tag, std::wstring_view text);
  void WriteItemThumbChunk(const std::vector<uint32_t>& offsets);
  void WriteVideoCodec2Chunk(const CatalogExtensionVideoCodec2& codec);
  void WriteMp3TagChunk(const CatalogExtensionMp3Tag& tag);
  void WriteOrderIndexChunk(int32_t index);
  void WriteExifChunk(const CatalogItem& item, const CatalogExtensionExif& exif);
  // A text longer than the file holds is saved cut; one line says where.
  void LogExifTextCut(const CatalogItem& item, const std::string& key, uint32_t kept);
  void ItemWritten();

  const HDXDoc& m_doc;
  CatalogOutput& m_out;
  ThumbChunkSource* m_thumbs = nullptr;
  fqx::MessageBridge* m_bridge = nullptr;
  fqx::MessageTargetId m_target = 0;
  std::atomic<double>* m_stepFactor = nullptr;
  const std::atomic<bool>* m_cancel = nullptr;

  IO::DataStream m_strings;
  std::vector<uint8_t> m_own;
  std::string m_text;  // UTF-16 bytes of the string being added
  CatalogFileStatus m_status;
  uint64_t m_itemsWritten = 0;
  uint64_t m_itemsCounted = 0;
  int m_lastStep = 0;
};

}  // namespace hdx

// Joins the lines of a "VideoCodec2" list with "\n" (none after the last).
std::wstring JoinLines(const std::vector<std::wstring>& lines);

// Writes the document of a save job to its temporary path, then posts
// WM_APP_WORKER_DONE or WM_APP_WORKER_FAILED to the job's target. Created,
// started and waited for by the saving dialog.
class CWriteCatalogThread : public fqx::FqxMfcThread {
 public:
  explicit CWriteCatalogThread(hdx::CatalogSaveJob& job) : m_job(job) {}
  ~CWriteCatalogThread() override;
  uint32_t Run() override;

  // The outcome; read after Wait.
  const hdx::CatalogFileStatus& Status() const { return m_status; }

 protected:
  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

 private:
  hdx::CatalogSaveJob& m_job;
  hdx::CatalogFileStatus m_status;
};
