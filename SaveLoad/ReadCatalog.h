// The reader of the uncompressed catalog document (layout: CatalogFileLayout.h)
// and the worker that runs it for the loading dialog.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "Catalog/ItemArena.h"
#include "SaveLoad/CatalogFileStatus.h"
#include "SaveLoad/ChunkInput.h"
#include "libfqx/thread/fqx_mfc_thread.h"
#include "libfqx/thread/fqx_message_bridge.h"

class HDXDoc;
struct MakeCatalogPreset;

namespace hdx {

class ThumbChunkSink;
struct CatalogLoadJob;

// Reads one document from `in` into `doc`; both must outlive the reader.
// Walks the chunk tree without recursion and checks every header against
// its parent and the input, every slot against its area and every count
// against the bytes there. The first failed check stops the read: its line
// and "Catalog data error." go to the library log's error channel, and the
// catalogs and categories read so far are taken out of the document again.
// A file cut short anywhere fails. One thread.
class CatalogReader {
 public:
  CatalogReader(HDXDoc& doc, fqx::FqxXInputStream* in);
  CatalogReader(const CatalogReader&) = delete;
  CatalogReader& operator=(const CatalogReader&) = delete;

  // Percent of the input consumed is sent to `target` when it changes.
  void SetProgress(fqx::MessageBridge* bridge, fqx::MessageTargetId target);
  // Where the percent comes from when the input's size is unknown up front
  // (an input inflated while it is read); must outlive the reader.
  void SetPercentSource(std::function<int()> percent) { m_percentSource = std::move(percent); }
  // Told where the top-level "thmb" chunk's data lies.
  void SetThumbSink(ThumbChunkSink* sink) { m_thumbSink = sink; }
  // Once `*cancel` is set (any thread) the read stops before the next chunk
  // and ends with CatalogFileCode::Cancelled, the document as it was; must
  // outlive the reader.
  void SetCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }

  CatalogFileStatus Read();

 private:
  // Parser states: what the innermost open chunk is.
  enum State { kTop = 0, kInCategory = 1, kInCatalog = 2, kInFile = 3, kInDir = 4 };
  // An open chunk with children; its end is an absolute input offset.
  struct OpenChunk {
    uint32_t tag;
    uint64_t end;
    State inside;
  };

  bool LoadCatalogHeader();
  bool LoadCatalogChunks();
  bool ReadChunkHeader(bool* atEnd);
  bool DispatchChunk();
  // The top-level "thmb": the thumbnail store, told to the sink once.
  bool NoteThumbStore();
  bool ReadOwnData();
  bool SkipChunkRest();
  void EndCatalogChunk(const OpenChunk& chunk);
  bool OpenChild(State inside);
  // The innermost open folder takes its gathered children and is closed.
  void CloseFolder();
  void Progress();
  bool Fail(CatalogFileCode code, const std::wstring& line);
  // True, with the status set, once the job was cancelled.
  bool Cancelled();
  void LogError(const std::wstring& line);
  void Rollback();
  // Duplicate or zero catalog ids and zero category ids, made unique.
  void GiveFreshIds();

  State CurrentState() const { return m_open.empty() ? kTop : m_open.back().inside; }
  // The folder of the innermost open "dir", or null.
  CatalogFolder* CurrentFolder() const { return m_folders.size() > 1 ? m_folders.back() : nullptr; }
  std::wstring Text(const uint8_t* p, size_t size) const;
  // Reads a slot of an area; `lengthLine` and `valueLine` report the two
  // ways it can fail.
  bool ReadSlot(const uint8_t* area, uint64_t areaSize, uint32_t offset, uint32_t length, uint8_t encoding,
                const wchar_t* lengthLine, const wchar_t* valueLine, std::wstring* out);

  // One per chunk kind.
  bool LoadCategoryChunk();
  bool LoadCatalogChunk();
  bool LoadCatalogPropertyChunk();
  bool LoadCatalogPresetChunk(int form);  // 1 "mkps" ... 5 "mkp5"
  bool LoadPresetString(const uint8_t* area, uint64_t areaSize, const uint8_t* slot, uint8_t encoding,
                        std::wstring* out);
  bool LoadDvdPhysicalChunk();
  bool LoadDvdPreRecordedChunk();
  bool LoadFlagChunk();
  bool LoadCatalogItemChunk(bool dir);
  bool LoadCatalogItemMd5Chunk();
  bool LoadCatalogItemHashChunk();
  // The text of a "comm" or "vico" chunk: its slot, then the text.
  bool ReadStringChunk(std::wstring* text);
  bool LoadCatalogItemCommentChunk();
  bool LoadCatalogItemThumbChunk();
  bool LoadCatalogItemVideoCodecChunk();
  bool LoadCatalogItemVideoCodec2Chunk();
  bool LoadCatalogItemMp3TagChunk();
  bool LoadCatalogItemOrderIndexChunk();
  bool LoadCatalogItemExifChunk();

  HDXDoc& m_doc;
  ChunkInput m_in;
  fqx::MessageBridge* m_bridge = nullptr;
  fqx::MessageTargetId m_target = 0;
  std::function<int()> m_percentSource;
  ThumbChunkSink* m_thumbSink = nullptr;
  const std::atomic<bool>* m_cancel = nullptr;

  int m_major = 0;
  int m_minor = 0;
  uint8_t m_encoding = 0;
  int m_lastPercent = -1;
  bool m_thumbTold = false;
  CatalogFileStatus m_status;

  // The chunk just read.
  uint64_t m_chunkStart = 0;
  uint32_t m_tag = 0;
  uint32_t m_total = 0;
  uint32_t m_ownEnd = 0;
  std::vector<uint8_t> m_own;
  std::wstring m_text;  // an item's name or digest as decoded, its room reused

  std::vector<OpenChunk> m_open;
  std::vector<CatalogCategory*> m_categories;  // of the open "cate" chunks
  std::vector<CatalogFolder*> m_folders;       // the catalog's root, then the open "dir"s
  std::vector<size_t> m_firstChild;            // per folder: where its children start in m_children
  std::vector<CatalogItemPtr> m_children;      // of the open folders, each given its own when it ends
  CatalogPtr m_catalog;
  CatalogItem* m_item = nullptr;  // of the open "file" chunk
  ItemArena m_arena;              // the items read

  // What the document held before, to take the read part out on failure.
  size_t m_catalogsBefore = 0;
  size_t m_categoriesBefore = 0;
  uint32_t m_lastChangedBefore = 0;
};

}  // namespace hdx

// Reads the job's file into its document, then posts WM_APP_WORKER_DONE or
// WM_APP_WORKER_FAILED to the job's target. A failed read leaves the
// document as it was. Created, started and waited for by the loading dialog.
class CLoadCatalogThread : public fqx::FqxMfcThread {
 public:
  explicit CLoadCatalogThread(hdx::CatalogLoadJob& job) : m_job(job) {}
  ~CLoadCatalogThread() override;
  uint32_t Run() override;

  // The outcome; read after Wait.
  const hdx::CatalogFileStatus& Status() const { return m_status; }

 protected:
  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

 private:
  hdx::CatalogLoadJob& m_job;
  hdx::CatalogFileStatus m_status;
};
