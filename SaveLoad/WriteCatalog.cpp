/*
 * Serializes a document into the chunked catalog format: a file header, then an optional password
 * chunk, the thumb store, the category tree and one chunk per catalog with its nested children.
 * Each chunk header holds four 32-bit fields, the tag, the total size, the header size and the end
 * of the chunk's own data. A parent chunk is first written with placeholder sizes and patched
 * through Overwrite once its children are out. The first failure is kept in m_status and turns
 * every later write into a no-op. The worker thread either runs a sizing pass with no temporary
 * path or writes the temporary file, and always posts its status at the end.
 */
#include "SaveLoad/WriteCatalog.h"

#include <cstring>
#include <new>

#include "Catalog/CatalogTraversers.h"
#include "Catalog/HDXDoc.h"
#include "Main/LibraryLog.h"
#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/CatalogFileWorker.h"
#include "SaveLoad/CatalogOutput.h"
#include "SaveLoad/CatalogText.h"
#include "SaveLoad/PresizedCatalogOutput.h"
#include "Thumb/ThumbChunk.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/io/fqx_stream.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"

using fqx::ProgressMessage;
using fqx::PutU16;
using fqx::PutU32;
using fqx::PutU64HighFirst;

namespace hdx {
namespace {

namespace L = layout;

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8.
uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~uint32_t{3}; }

std::wstring TooLargeLine(uint32_t tag) {
  const std::string text = L::TagText(tag);
  // The tag text is widened one char at a time.
  return L"WriteCatalog> Chunk too large (4 GiB or more). [" + std::wstring(text.begin(), text.end()) + L"]";
}

// The store's bytes go through this stream into the output, counted.
class ThumbOutputStream : public fqx::FqxObjectRoot<ThumbOutputStream, fqx::FqxXOutputStream> {
 public:
  explicit ThumbOutputStream(CatalogOutput& out) : m_out(out) {}
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override { return m_failed ? fqx::kIOStateFailed : fqx::kIOStateGood; }
  // Once a write falls short or fails, every later call writes nothing and returns 0; m_count
  // holds only the bytes actually appended.
  uint32_t Write(const void* data, uint32_t count) override {
    if (m_failed) return 0;
    const WriteResult r = m_out.Append(data, count);
    m_count += r.written;
    if (r.failed || r.written < count) m_failed = true;
    return static_cast<uint32_t>(r.written);
  }
  void Flush() override {}

  uint64_t Count() const { return m_count; }
  bool Broken() const { return m_failed; }

 private:
  CatalogOutput& m_out;
  uint64_t m_count = 0;
  bool m_failed = false;
};

}  // namespace

CatalogWriter::CatalogWriter(const HDXDoc& doc, CatalogOutput& out) : m_doc(doc), m_out(out) {}

void CatalogWriter::SetProgress(fqx::MessageBridge* bridge, fqx::MessageTargetId target,
                                std::atomic<double>* stepFactor) {
  m_bridge = bridge;
  m_target = target;
  m_stepFactor = stepFactor;
}

// Only the first failure is kept; later ones are just logged, and not at all after a cancel. A
// failure seen while a cancel is pending is recorded as Cancelled with no line and no log.
void CatalogWriter::Fail(CatalogFileCode code, const std::wstring& line, uint32_t tag) {
  if (Failed()) {
    if (m_status.code != CatalogFileCode::Cancelled) LibraryLogLine(LOG_CHANNEL_ERROR, line);
    return;
  }
  // A pipe the reader left because of the cancel fails the write as well.
  if (CancelRequested()) {
    m_status.code = CatalogFileCode::Cancelled;
    m_status.offset = m_out.Size();
    return;
  }
  LibraryLogLine(LOG_CHANNEL_ERROR, line);
  m_status.code = code;
  m_status.line = line;
  m_status.tag = tag;
  m_status.offset = m_out.Size();
}

void CatalogWriter::FailTooLarge(uint32_t tag) { Fail(CatalogFileCode::TooLarge, TooLargeLine(tag), tag); }

void CatalogWriter::FailTooDeep(uint32_t tag) {
  // The reader refuses deeper nesting, so such a file would not open again.
  Fail(CatalogFileCode::BadValue, L"WriteCatalog> Chunks nested too deep.", tag);
}

// A short write is told apart from a failed one by the " (size)" suffix on the logged line.
bool CatalogWriter::Put(const void* data, size_t count, const wchar_t* line, uint32_t tag) {
  if (Failed()) return false;
  const WriteResult r = m_out.Append(data, count);
  if (r.failed) {
    Fail(CatalogFileCode::WriteFailed, line, tag);
  } else if (r.written < count) {
    Fail(CatalogFileCode::WriteFailed, std::wstring(line) + L" (size)", tag);
  }
  return !Failed();
}

bool CatalogWriter::PutHeader(uint32_t tag, uint32_t total, uint32_t ownEnd, const wchar_t* line) {
  uint8_t header[L::kChunkHeaderSize];
  fqx::PutU32(header, tag);
  fqx::PutU32(header + 4, total);
  fqx::PutU32(header + 8, L::kChunkHeaderSize);
  fqx::PutU32(header + 12, ownEnd);
  return Put(header, sizeof header, line, tag);
}

bool CatalogWriter::WriteLeaf(uint32_t tag, const Lines& lines) {
  if (Failed()) return false;
  const uint64_t total = uint64_t{L::kChunkHeaderSize} + m_own.size();
  if (total > L::kMaxChunkTotal) {
    FailTooLarge(tag);
    return false;
  }
  // A leaf's total size equals its own end, since it has no children.
  return PutHeader(tag, static_cast<uint32_t>(total), static_cast<uint32_t>(total), lines.header) &&
         Put(m_own.data(), m_own.size(), lines.data, tag);
}

bool CatalogWriter::BeginParent(uint32_t tag, const Lines& lines, OpenChunk* chunk) {
  if (Failed()) return false;
  const uint64_t ownEnd = uint64_t{L::kChunkHeaderSize} + m_own.size();
  if (ownEnd > L::kMaxChunkTotal) {
    FailTooLarge(tag);
    return false;
  }
  // start is where the header will be patched later, so it must be taken before the header is
  // written.
  chunk->start = m_out.Size();
  chunk->tag = tag;
  chunk->ownEnd = static_cast<uint32_t>(ownEnd);
  // Sizes are filled in when the children are written.
  return PutHeader(tag, L::kChunkHeaderSize, L::kChunkHeaderSize, lines.header) &&
         Put(m_own.data(), m_own.size(), lines.data, tag);
}

bool CatalogWriter::EndParent(const OpenChunk& chunk, const Lines& lines) {
  if (Failed()) return false;
  // The total covers the header, own data and every child written since BeginParent.
  const uint64_t total = m_out.Size() - chunk.start;
  if (total > L::kMaxChunkTotal) {
    FailTooLarge(chunk.tag);
    return false;
  }
  uint8_t header[L::kChunkHeaderSize];
  fqx::PutU32(header, chunk.tag);
  fqx::PutU32(header + 4, static_cast<uint32_t>(total));
  fqx::PutU32(header + 8, L::kChunkHeaderSize);
  fqx::PutU32(header + 12, chunk.ownEnd);
  const WriteResult r = m_out.Overwrite(chunk.start, header, sizeof header);
  if (r.failed) {
    Fail(CatalogFileCode::WriteFailed, lines.update, chunk.tag);
  } else if (r.written < sizeof header) {
    Fail(CatalogFileCode::WriteFailed, std::wstring(lines.update) + L" (size)", chunk.tag);
  }
  return !Failed();
}

void CatalogWriter::ResetStrings() { m_strings.Reset(); }

// The offset is the store's position before the append. An empty text adds nothing and gives
// length 0. Otherwise the length counts a 2-byte terminator: "ab" is 4 bytes of UTF-16, so its
// length is 6.
bool CatalogWriter::AddString(std::wstring_view text, uint32_t* offset, uint32_t* length) {
  *offset = m_strings.Position();
  *length = 0;
  if (text.empty()) return true;
  m_text.clear();
  AppendUtf16Le(m_text, text);
  // The 8-byte margin keeps the added terminator and any round-up from wrapping past 32 bits.
  if (m_text.size() > UINT32_MAX - 8 ||
      !m_strings.Append(static_cast<uint32_t>(m_text.size()), static_cast<uint32_t>(m_text.size() + 2),
                        m_text.data())) {
    Fail(CatalogFileCode::NoMemory, L"WriteCatalog> Bad alloc.");
    return false;
  }
  *length = static_cast<uint32_t>(m_text.size() + 2);
  return true;
}

// Even an empty text takes room here: 2 bytes of terminator rounded to 4. "ab" takes 6 bytes,
// rounded to 8.
bool CatalogWriter::AddPaddedString(std::wstring_view text, uint32_t* length) {
  m_text.clear();
  AppendUtf16Le(m_text, text);
  if (m_text.size() > UINT32_MAX - 8 ||
      !m_strings.Append(static_cast<uint32_t>(m_text.size()), RoundUp4(static_cast<uint32_t>(m_text.size() + 2)),
                        m_text.data())) {
    Fail(CatalogFileCode::NoMemory, L"WriteCatalog> Bad alloc.");
    return false;
  }
  *length = RoundUp4(static_cast<uint32_t>(m_text.size() + 2));
  return true;
}

// The buffer is zero-filled, so the header fields left unset and any padding after the strings
// stay zero; the caller fills the head through Own().
bool CatalogWriter::StartOwn(uint32_t headSize, bool padStrings) {
  const uint32_t strings = padStrings ? RoundUp4(m_strings.Position()) : m_strings.Position();
  try {
    m_own.assign(size_t{headSize} + strings, 0);
  } catch (const std::bad_alloc&) {
    Fail(CatalogFileCode::NoMemory, L"WriteCatalog> Bad alloc.");
    return false;
  }
  std::memcpy(m_own.data() + headSize, m_strings.Data(), m_strings.Position());
  return true;
}

CatalogFileStatus CatalogWriter::Write() {
  // Each call starts with a clean status, so a writer can be reused.
  m_status = CatalogFileStatus();
  try {
    if (CancelRequested()) {
      Fail(CatalogFileCode::Cancelled, std::wstring());
      return m_status;
    }
    if (!m_strings.HasBuffer()) {
      Fail(CatalogFileCode::NoMemory, L"WriteCatalog : Bad alloc. Could not create data stream.");
      return m_status;
    }
    WriteCatalogHeader();
    if (!Failed()) LibraryLogLine(LOG_CHANNEL_TRACE, L"WriteCatalog> Write file header.");
    WritePasswordChunk();
    WriteThumbChunk();
    WriteCategoryChunks();
    const size_t count = m_doc.m_catalogs.size();
    // Each catalog counts for the same share of the whole job; the dialog scales the step percent
    // by this factor.
    if (m_stepFactor) m_stepFactor->store(count ? 1.0 / static_cast<double>(count) : 0.0);
    for (size_t i = 0; i < count && !Failed(); ++i) {
      if (m_doc.m_catalogs[i]) WriteCatalogChunk(*m_doc.m_catalogs[i]);
      if (Failed()) break;
      LibraryLogLine(LOG_CHANNEL_TRACE, L"WriteCatalog> Write chunk [CATA]");
      // count is nonzero inside the loop; a null catalog writes nothing but still advances the
      // total, so the bar reaches 100.
      if (m_bridge) m_bridge->Send(m_target, ProgressMessage::WM_APP_PROGRESS_TOTAL, (i + 1) * 100 / count);
    }
  } catch (const std::bad_alloc&) {
    Fail(CatalogFileCode::NoMemory, L"WriteCatalog> Bad alloc.");
  }
  return m_status;
}

void CatalogWriter::WriteCatalogHeader() {
  // Bytes past the encoding byte at 12 stay zero.
  uint8_t header[L::kFileHeaderSize] = {};
  std::memcpy(header, L::kMagic, 4);
  std::memcpy(header + 4, L::kVersion, 4);
  std::memcpy(header + 8, L::kCompressMark, 4);
  header[12] = L::kEncodingUtf16;
  Put(header, sizeof header, L"WriteCatalog> Write file header failed.", 0);
}

void CatalogWriter::WritePasswordChunk() {
  // No digest, no chunk.
  if (Failed() || m_doc.m_passwordDigest.empty()) return;
  m_text.clear();
  AppendUtf16Le(m_text, m_doc.m_passwordDigest);
  try {
    m_own.assign(m_text.begin(), m_text.end());
  } catch (const std::bad_alloc&) {
    Fail(CatalogFileCode::NoMemory, L"WriteCatalog.Password> Bad alloc.");
    return;
  }
  // The digest itself never goes to the log.
  if (WriteLeaf(L::kTagPass, {L"WriteCatalog.Password> Write chunk header failed.",
                              L"WriteCatalog.Password> Write chunk data failed.", nullptr}))
    LibraryLogLine(LOG_CHANNEL_TRACE, L"WriteCatalog> Write chunk [PASS]");
}

void CatalogWriter::WriteThumbChunk() {
  if (Failed() || !m_thumbs) return;
  const uint64_t length = m_thumbs->ThumbStoreLength();
  // An empty store writes no chunk at all.
  if (length == 0) return;
  if (length + L::kChunkHeaderSize > L::kMaxChunkTotal) {
    FailTooLarge(L::kTagThumb);
    return;
  }
  // The size is announced before the store writes, so the stream's count is checked against it
  // afterwards.
  const uint32_t total = static_cast<uint32_t>(length + L::kChunkHeaderSize);
  if (!PutHeader(L::kTagThumb, total, total, L"WriteCatalog.Thumb> Write chunk header failed.")) return;
  ThumbOutputStream stream(m_out);
  // A store that wrote more or less than it announced would leave the
  // chunk's size wrong, and the file unreadable.
  if (!m_thumbs->WriteThumbStore(&stream) || stream.Broken() || stream.Count() != length) {
    Fail(CatalogFileCode::WriteFailed, L"WriteCatalog.Thumb> Could not write thumb database.", L::kTagThumb);
    return;
  }
  LibraryLogLine(LOG_CHANNEL_TRACE, L"WriteCatalog> Write chunk [thmb]");
}

void CatalogWriter::WriteCategoryChunks() {
  static constexpr Lines kLines{L"WriteCatalog.Category> Write chunk header failed.",
                                L"WriteCatalog.Category> Write chunk data failed.",
                                L"WriteCatalog.Category> Update chunk header failed."};
  const CatalogCategoryPtr root = m_doc.GetRootCategory();
  if (!root) return;
  struct Frame {
    const CatalogCategory* category;
    size_t next;
    OpenChunk chunk;
  };
  std::vector<Frame> stack;
  // Builds a category's own data, its id and its parent's id followed by the padded name, and
  // opens its chunk. The depth limit counts open categories, so the check comes before the push.
  auto begin = [&](const CatalogCategory& category, uint32_t parentId) {
    if (stack.size() >= L::kMaxChunkDepth) {
      FailTooDeep(L::kTagCategory);
      return false;
    }
    ResetStrings();
    uint32_t nameLength = 0;
    if (!AddPaddedString(category.m_name, &nameLength) || !StartOwn(8, false)) return false;
    fqx::PutU32(Own(), category.m_id);
    fqx::PutU32(Own() + 4, parentId);
    Frame frame{&category, 0, {}};
    if (!BeginParent(L::kTagCategory, kLines, &frame.chunk)) return false;
    stack.push_back(frame);
    return true;
  };
  // The root category has no chunk of its own; its direct children get parent id 0.
  for (const CatalogCategoryPtr& top : root->m_children) {
    if (!top || !begin(*top, 0)) break;
    while (!stack.empty() && !Failed()) {
      Frame& frame = stack.back();
      // Children are taken one at a time through next, so each chunk is opened only after its
      // elder sibling's chunk is closed.
      if (frame.next < frame.category->m_children.size()) {
        const CatalogCategory* parent = frame.category;
        const CatalogCategoryPtr& child = parent->m_children[frame.next++];
        if (child) begin(*child, parent->m_id);
        continue;
      }
      // The header is patched only after all of the category's descendants are written.
      if (!EndParent(frame.chunk, kLines)) break;
      stack.pop_back();
      LibraryLogLine(LOG_CHANNEL_TRACE, L"WriteCatalog> Write chunk [CATE]");
    }
    if (Failed()) break;
  }
}

void CatalogWriter::WriteCatalogChunk(const Catalog& catalog) {
  static constexpr Lines kLines{L"WriteCatalog.Catalog> Write chunk header failed.",
                                L"WriteCatalog.Catalog> Write chunk data failed.",
                                L"WriteCatalog.Catalog> Update chunk header failed."};
  // The record fills m_own first, because BeginParent writes it as the chunk's own data.
  if (!WriteCatalogRecord(catalog)) return;
  OpenChunk chunk;
  if (!BeginParent(L::kTagCatalog, kLines, &chunk)) return;
  WritePropertyChunk(catalog);
  WritePresetChunk(catalog);
  WriteDvdChunks(catalog);
  // The flag chunk is written only when the root folder is ordered.
  if (catalog.m_root && (catalog.m_root->m_state & ITEM_STATE_ORDERED)) WriteFlagChunk();
  WriteItemTree(catalog);
  EndParent(chunk, kLines);
}

bool CatalogWriter::WriteCatalogRecord(const Catalog& catalog) {
  if (Failed()) return false;
  // The reader refuses other disk types, so the file would not open again.
  if (catalog.m_diskType < DISK_TYPE_HDD || catalog.m_diskType > DISK_TYPE_REMOVABLE) {
    Fail(CatalogFileCode::BadValue,
         L"WriteCatalog.Catalog> Illegal disk type. (" + std::to_wstring(catalog.m_diskType) + L")",
         L::kTagCatalog);
    return false;
  }
  ResetStrings();
  uint32_t slots[5][2];
  const std::wstring* texts[5] = {&catalog.m_name, &catalog.m_rootPath, &catalog.m_volumeName, &catalog.m_comment,
                                  &catalog.m_tag};
  for (int i = 0; i < 5; ++i) {
    if (!AddString(*texts[i], &slots[i][0], &slots[i][1])) return false;
    // Empty texts are stored as the slot (0, 0), not at the store's current position.
    if (slots[i][1] == 0) slots[i][0] = 0;  // an empty text: offset 0 too
  }
  if (!StartOwn(L::kCatalogRecordSize, true)) return false;
  namespace C = L::catalog;
  uint8_t* r = Own();
  const platform::SYSTEMTIME& t = catalog.m_time;
  const uint16_t time[8] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
  for (int i = 0; i < 8; ++i) fqx::PutU16(r + C::kTime + 2 * i, time[i]);
  // Disk sizes go high word first, unlike the other fields.
  fqx::PutU64HighFirst(r + C::kDiskAvail, catalog.m_diskAvail);
  fqx::PutU64HighFirst(r + C::kDiskTotal, catalog.m_diskTotal);
  fqx::PutU64HighFirst(r + C::kDiskFree, catalog.m_diskFree);
  fqx::PutU32(r + C::kId, catalog.m_id);
  fqx::PutU32(r + C::kCategoryId, catalog.m_categoryId);
  fqx::PutU32(r + C::kNextItemId, catalog.m_nextItemId);
  fqx::PutU32(r + C::kSerial, catalog.m_volumeSerial);
  const uint32_t slotAt[5] = {C::kNameSlot, C::kRootSlot, C::kVolumeSlot, C::kCommentSlot, C::kTagSlot};
  for (int i = 0; i < 5; ++i) {
    fqx::PutU32(r + slotAt[i], slots[i][0]);
    fqx::PutU32(r + slotAt[i] + 4, slots[i][1]);
  }
  fqx::PutU32(r + C::kDiskType, static_cast<uint32_t>(catalog.m_diskType));
  return true;
}

void CatalogWriter::WriteItemTree(const Catalog& catalog) {
  if (Failed() || !catalog.m_root) return;
  CatalogTrvItemCounter counter;
  counter.m_recursive = 1;
  catalog.m_root->Accept(counter);
  // The count, taken from the whole tree, is the basis for the step percent in ItemWritten.
  m_itemsCounted = static_cast<uint64_t>(counter.m_count);
  m_itemsWritten = 0;
  m_lastStep = 0;

  // Depth-first without recursion: a frame per folder whose children are
  // being written; the catalog's root has no chunk of its own.
  struct Frame {
    const CatalogFolder* folder;  // null: a folder item that is not a CatalogFolder
    const CatalogItem* item;      // null for the root
    size_t next;
    OpenChunk chunk;
    bool parentOrdered;
  };
  // The root frame has no item, so its children get parent id 0 and nothing is closed when it is
  // popped.
  std::vector<Frame> stack{{catalog.m_root.get(), nullptr, 0, {}, false}};
  while (!stack.empty() && !Failed()) {
    Frame& frame = stack.back();
    // Each child learns whether its parent folder is ordered; folders keep this in their frame for
    // EndDirChunk.
    const bool ordered = frame.folder && (frame.folder->m_state & ITEM_STATE_ORDERED);
    if (frame.folder && frame.next < frame.folder->Children().size()) {
      const CatalogItem* child = frame.folder->Children()[frame.next++].get();
      if (!child) continue;
      const uint32_t parentId = frame.item ? frame.item->m_id : 0;
      // The "cata" chunk and each open "dir" take one level each, and so
      // does the child's own chunk.
      if ((child->m_kind == ITEM_KIND_FILE || child->IsFolderKind()) && stack.size() >= L::kMaxChunkDepth) {
        FailTooDeep(child->m_kind == ITEM_KIND_FILE ? L::kTagFile : L::kTagDir);
        break;
      }
      if (child->m_kind == ITEM_KIND_FILE) {
        WriteFileChunk(*child, parentId, ordered);
      } else if (child->IsFolderKind()) {
        // A folder kind that is not a CatalogFolder gets a frame with no folder, so its children
        // are not walked and its chunk is closed at once.
        Frame sub{dynamic_cast<const CatalogFolder*>(child), child, 0, {}, ordered};
        if (BeginDirChunk(*child, parentId, &sub.chunk)) stack.push_back(sub);
      }
      continue;
    }
    // Copied because popping invalidates the reference.
    const Frame done = frame;
    stack.pop_back();
    if (done.item) EndDirChunk(*done.item, done.chunk, done.parentOrdered);
  }
}

void CatalogWriter::ItemWritten() {
  // A cancel marks the status here; the tree walk stops at its next loop test.
  if (CancelRequested()) Fail(CatalogFileCode::Cancelled, std::wstring());
  ++m_itemsWritten;
  // Truncated percent of items written; a message is sent only when it changes, so at most 101
  // distinct values go out.
  const int step = static_cast<int>(static_cast<double>(m_itemsWritten) / static_cast<double>(m_itemsCounted) * 100.0);
  if (step == m_lastStep) return;
  m_lastStep = step;
  if (m_bridge) m_bridge->Send(m_target, ProgressMessage::WM_APP_PROGRESS_STEP, static_cast<fqx::MsgWParam>(step));
}

}  // namespace hdx

// Joins with '\n' between items and none at the end; no lines give an empty string.
std::wstring JoinLines(const std::vector<std::wstring>& lines) {
  std::wstring joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) joined += L'\n';
    joined += lines[i];
  }
  return joined;
}

// The destructor stops the thread and waits for it, so Run never outlives m_job's owner.
CWriteCatalogThread::~CWriteCatalogThread() { StopAndWait(); }

uint32_t CWriteCatalogThread::Run() {
  using hdx::CatalogFileCode;
  m_status = hdx::CatalogFileStatus();
  try {
    hdx::CatalogFileOutput out;
    // With no temporary path, the document is only measured: nothing is written, and the thumb
    // source reports just its length. The sizes go into the job only when the pass succeeds.
    if (m_job.document && m_job.tempPath.empty()) {
      // Measured only: the compression writes the bytes.
      hdx::SizingCatalogOutput sizing;
      hdx::StoreLengthOnly store(m_job.thumbs);
      hdx::CatalogWriter writer(*m_job.document, sizing);
      writer.SetThumbSource(m_job.thumbs ? &store : nullptr);
      writer.SetProgress(m_job.bridge, m_job.target, &m_job.stepFactor);
      writer.SetCancel(&m_job.cancel);
      m_status = writer.Write();
      if (m_status.ok()) m_job.sizes = std::make_shared<hdx::CatalogSizes>(sizing.Take());
    } else if (!m_job.document || !out.Create(m_job.tempPath)) {
      m_status.code = CatalogFileCode::OpenFailed;
      m_status.line = L"Could not open write file(" + m_job.tempPath + L")";
      hdx::LibraryLogLine(LOG_CHANNEL_ERROR, m_status.line);
    } else {
      hdx::CatalogWriter writer(*m_job.document, out);
      writer.SetThumbSource(m_job.thumbs);
      writer.SetProgress(m_job.bridge, m_job.target, &m_job.stepFactor);
      writer.SetCancel(&m_job.cancel);
      m_status = writer.Write();
      // Buffered bytes reach the file here; their failure is the save's.
      if (!out.Close() && m_status.ok()) {
        m_status.code = CatalogFileCode::WriteFailed;
        m_status.line = L"WriteCatalog> Could not close write file.";
        hdx::LibraryLogLine(LOG_CHANNEL_ERROR, m_status.line);
      }
    }
  } catch (const std::bad_alloc&) {
    m_status.code = CatalogFileCode::NoMemory;
    m_status.line = L"WriteCatalog> Bad alloc.";
    hdx::LibraryLogLine(LOG_CHANNEL_ERROR, m_status.line);
  }
  // The status is posted on every path, so the dialog always learns that the worker ended.
  hdx::PostWorkerEnd(m_job.bridge, m_job.target, m_status);
  return 0;
}

uint32_t CWriteCatalogThread::OnRunFailed(const fqx::FqxRunFailure& failure) {
  // A run that escapes is reported as WriteFailed and posted like a normal end, so the waiting
  // dialog can close.
  m_status = hdx::EscapedStatus(failure, hdx::CatalogFileCode::WriteFailed, L"WriteCatalog> ");
  hdx::PostWorkerEnd(m_job.bridge, m_job.target, m_status);
  return kRunFailed;
}
