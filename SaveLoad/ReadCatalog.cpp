/*
 * Reads an uncompressed document stream into an HDXDoc. CatalogReader checks the file header, then
 * walks the chunks in order. A stack of open chunks gives the state (top level, category, catalog,
 * file or folder), and the state decides which reader a tag goes to. Nested chunks push an entry,
 * which is popped once the input reaches their end, undoing what their reader set up. A failure or
 * cancel rolls the document back to its catalog and category counts before the read; on success,
 * catalog and category ids are made unique. CLoadCatalogThread opens the file directly or through
 * an inflater, runs the reader and posts the outcome.
 */
#include "SaveLoad/ReadCatalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Main/LibraryLog.h"
#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/CatalogFileWorker.h"
#include "SaveLoad/CatalogText.h"
#include "SaveLoad/DocumentFileService.h"
#include "SaveLoad/InflatingInput.h"
#include "Thumb/ThumbChunk.h"
#include "libfqx/io/fqx_file.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/cpu_count.h"

using fqx::GetU16;
using fqx::GetU32;
using fqx::GetU64HighFirst;
using fqx::ProgressMessage;

namespace hdx {
namespace {

namespace L = layout;

// Chosen by whether the input reported a read failure or simply ended early.
constexpr wchar_t kCutShortLine[] = L"Catalog data is cut short.";
constexpr wchar_t kReadFailedLine[] = L"Catalog data could not be read.";

}  // namespace

CatalogReader::CatalogReader(HDXDoc& doc, fqx::FqxXInputStream* in) : m_doc(doc), m_in(in) {
  // A large document's items are carved while the next blocks' memory is
  // made ready on the cores the inflation and this reader leave free.
  const unsigned cores = platform::UsableCores();
  // One to four helpers: 8 cores give 6, clamped to 4; 3 cores give 1; 1 or 2 cores also give 1.
  m_arena.PrepareAhead(std::clamp<unsigned>(cores > 2 ? cores - 2 : 1, 1, 4));
}

void CatalogReader::SetProgress(fqx::MessageBridge* bridge, fqx::MessageTargetId target) {
  m_bridge = bridge;
  m_target = target;
}

void CatalogReader::LogError(const std::wstring& line) { LibraryLogLine(LOG_CHANNEL_ERROR, line); }

// Only the first failure reaches the status, with the offset and tag of the chunk being read;
// every later one is still logged.
bool CatalogReader::Fail(CatalogFileCode code, const std::wstring& line) {
  LogError(line);
  if (m_status.ok()) {
    m_status.code = code;
    m_status.line = line;
    m_status.offset = m_chunkStart;
    m_status.tag = m_tag;
  }
  return false;
}

bool CatalogReader::Cancelled() {
  // No cancel flag set means not cancelled.
  if (!m_cancel || !m_cancel->load(std::memory_order_relaxed)) return false;
  // Not a fault of the file: nothing goes to the error channel.
  m_status = CatalogFileStatus();
  m_status.code = CatalogFileCode::Cancelled;
  m_status.offset = m_in.Position();
  return true;
}

void CatalogReader::Progress() {
  // Nothing is sent without a bridge, or when neither the input's size nor a percent source is
  // known.
  if (!m_bridge || (m_in.Size() == 0 && !m_percentSource)) return;
  const int percent =
      m_in.Size() ? static_cast<int>(static_cast<double>(m_in.Position()) / static_cast<double>(m_in.Size()) * 100.0)
                  : m_percentSource();
  // Each percent is sent once, however many reads fall within it.
  if (percent == m_lastPercent) return;
  m_lastPercent = percent;
  m_bridge->Send(m_target, ProgressMessage::WM_APP_PROGRESS_TOTAL, static_cast<fqx::MsgWParam>(percent));
}

CatalogFileStatus CatalogReader::Read() {
  m_status = CatalogFileStatus();
  // Kept for Rollback, which cuts the catalogs and root categories back to these counts.
  m_catalogsBefore = m_doc.m_catalogs.size();
  m_categoriesBefore = m_doc.m_rootCategory ? m_doc.m_rootCategory->m_children.size() : 0;
  m_lastChangedBefore = m_doc.m_lastChangedCatalogId;
  const uint64_t size = m_in.Size();
  wchar_t line[48];
  // The size is logged as its high and low 32 bits in hex.
  std::swprintf(line, 48, L"FileSize : %08X:%08X", static_cast<unsigned>(size >> 32), static_cast<unsigned>(size));
  LibraryLogLine(LOG_CHANNEL_TRACE, line);
  try {
    if (Cancelled() || !LoadCatalogHeader()) return m_status;
    // A cancel that comes once the last chunk is read still keeps the
    // document as it was: the user asked for that.
    if (!LoadCatalogChunks() || Cancelled()) {
      if (m_status.code != CatalogFileCode::Cancelled) LogError(L"Catalog data error.");
      Rollback();
      return m_status;
    }
    // An inflating input has read its whole file only once the stream's
    // checksum has passed, after the last chunk.
    if (m_percentSource) Progress();
    GiveFreshIds();
    m_doc.RebuildTagList();  // once for the whole file, not per catalog
  } catch (const std::exception&) {  // bad_alloc, or a length no container takes
    Fail(CatalogFileCode::NoMemory, L"CLoadCatalogThread: Bad alloc.");
    LogError(L"Catalog data error.");
    Rollback();
  }
  return m_status;
}

bool CatalogReader::LoadCatalogHeader() {
  uint8_t h[L::kFileHeaderSize];
  // A file shorter than the header, or one whose header is not of a readable version, is refused
  // as BadHeader.
  const size_t n = m_in.Read(h, sizeof h);
  if (n == sizeof h) Progress();
  if (n != sizeof h || L::ClassifyFileHeader(h) != L::FileHeaderKind::kReadable)
    return Fail(CatalogFileCode::BadHeader, L"Illegal catalog data format.");
  // m_minor decides the catalog record's layout in LoadCatalogChunk.
  m_major = L::VersionPair(h + 4);
  m_minor = L::VersionPair(h + 6);
  // This byte selects UTF-16 LE or ANSI for every Text and slot string.
  m_encoding = h[12];
  return true;
}

bool CatalogReader::LoadCatalogChunks() {
  for (;;) {
    if (Cancelled()) return false;
    // Closes each chunk that ends exactly here, innermost first: a file chunk ending with its
    // folder closes both. ReadChunkHeader keeps every child within its parent, so no end is passed
    // over.
    while (!m_open.empty() && m_in.Position() == m_open.back().end) {
      const OpenChunk done = m_open.back();
      m_open.pop_back();
      EndCatalogChunk(done);
    }
    bool atEnd = false;
    if (!ReadChunkHeader(&atEnd)) return false;
    if (atEnd) return true;
    if (!DispatchChunk()) return false;
  }
}

bool CatalogReader::ReadChunkHeader(bool* atEnd) {
  m_chunkStart = m_in.Position();
  m_tag = 0;
  uint8_t h[L::kChunkHeaderSize];
  const size_t n = m_in.Read(h, sizeof h);
  // A clean end needs zero bytes read, no read failure and no chunk left open.
  if (n == 0 && !m_in.Failed() && m_open.empty()) {
    *atEnd = true;
    return true;
  }
  // A header cut off, or the end inside an open chunk: the file lost its
  // tail, and loading the rest as if whole would lose it for good on the
  // next save.
  if (n < sizeof h) return Fail(m_in.Failed() ? CatalogFileCode::ReadFailed : CatalogFileCode::CutShort,
                                m_in.Failed() ? kReadFailedLine : kCutShortLine);
  Progress();
  const L::ChunkHeader header = L::DecodeChunkHeader(h);
  m_tag = header.tag;
  m_total = header.total;
  m_ownEnd = header.ownEnd;
  // The header size must be the fixed chunk header size.
  if (header.headerSize != L::kChunkHeaderSize)
    return Fail(CatalogFileCode::BadChunk, L"Illegal chunk header. (Invalid header size)");
  // A total below the header would make the next skip go backwards.
  if (!L::ChunkSizesSound(header))
    return Fail(CatalogFileCode::BadChunk, L"Illegal chunk header. (Invalid chunk size)");
  // The chunk's end counts from its header's first byte.
  const uint64_t end = m_chunkStart + m_total;
  if (!m_open.empty()) {
    // A child must end within its parent; at the top level, the end is checked against the input's
    // size only when that size is known.
    if (end > m_open.back().end) return Fail(CatalogFileCode::BadChunk, L"Illegal chunk header. (Invalid chunk size)");
  } else if (m_in.Size() && end > m_in.Size()) {
    return Fail(CatalogFileCode::CutShort, kCutShortLine);
  }
  return true;
}

bool CatalogReader::DispatchChunk() {
  // A leaf has its own data read before its reader runs and the rest of it
  // skipped after; any other reader takes the chunk as it is. A chunk no
  // entry names, where it stands, is skipped whole, so a later version's
  // chunks pass unread.
  using Load = bool (*)(CatalogReader&);
  struct Route {
    State in;
    uint32_t tag;
    bool leaf;
    Load load;
  };
  // The first entry whose state and tag match wins. The top-level thumb entry is not a leaf
  // because NoteThumbStore skips the chunk itself.
  static constexpr Route kRoutes[] = {
      {kTop, L::kTagCategory, false, [](CatalogReader& r) { return r.LoadCategoryChunk(); }},
      {kTop, L::kTagCatalog, false, [](CatalogReader& r) { return r.LoadCatalogChunk(); }},
      {kTop, L::kTagThumb, false, [](CatalogReader& r) { return r.NoteThumbStore(); }},
      {kInCategory, L::kTagCategory, false, [](CatalogReader& r) { return r.LoadCategoryChunk(); }},
      {kInCatalog, L::kTagFile, false, [](CatalogReader& r) { return r.LoadCatalogItemChunk(false); }},
      {kInCatalog, L::kTagDir, false, [](CatalogReader& r) { return r.LoadCatalogItemChunk(true); }},
      {kInCatalog, L::kTagProperty, true, [](CatalogReader& r) { return r.LoadCatalogPropertyChunk(); }},
      {kInCatalog, L::kTagPreset1, true, [](CatalogReader& r) { return r.LoadCatalogPresetChunk(1); }},
      {kInCatalog, L::kTagPreset2, true, [](CatalogReader& r) { return r.LoadCatalogPresetChunk(2); }},
      {kInCatalog, L::kTagPreset3, true, [](CatalogReader& r) { return r.LoadCatalogPresetChunk(3); }},
      {kInCatalog, L::kTagPreset4, true, [](CatalogReader& r) { return r.LoadCatalogPresetChunk(4); }},
      {kInCatalog, L::kTagPreset, true, [](CatalogReader& r) { return r.LoadCatalogPresetChunk(5); }},
      {kInCatalog, L::kTagFlag, true, [](CatalogReader& r) { return r.LoadFlagChunk(); }},
      {kInCatalog, L::kTagDvdPhysical, true, [](CatalogReader& r) { return r.LoadDvdPhysicalChunk(); }},
      {kInCatalog, L::kTagDvdPreRecorded, true, [](CatalogReader& r) { return r.LoadDvdPreRecordedChunk(); }},
      {kInFile, L::kTagMd5, true, [](CatalogReader& r) { return r.LoadCatalogItemMd5Chunk(); }},
      {kInFile, L::kTagHash, true, [](CatalogReader& r) { return r.LoadCatalogItemHashChunk(); }},
      {kInFile, L::kTagComment, true, [](CatalogReader& r) { return r.LoadCatalogItemCommentChunk(); }},
      {kInFile, L::kTagThumb, true, [](CatalogReader& r) { return r.LoadCatalogItemThumbChunk(); }},
      {kInFile, L::kTagVideoCodec, true, [](CatalogReader& r) { return r.LoadCatalogItemVideoCodecChunk(); }},
      {kInFile, L::kTagVideoCodec2, true, [](CatalogReader& r) { return r.LoadCatalogItemVideoCodec2Chunk(); }},
      {kInFile, L::kTagMp3Tag, true, [](CatalogReader& r) { return r.LoadCatalogItemMp3TagChunk(); }},
      {kInFile, L::kTagOrderIndex, true, [](CatalogReader& r) { return r.LoadCatalogItemOrderIndexChunk(); }},
      {kInFile, L::kTagExif, true, [](CatalogReader& r) { return r.LoadCatalogItemExifChunk(); }},
      {kInFile, L::kTagFlag, true, [](CatalogReader& r) { return r.LoadFlagChunk(); }},
      {kInDir, L::kTagFile, false, [](CatalogReader& r) { return r.LoadCatalogItemChunk(false); }},
      {kInDir, L::kTagDir, false, [](CatalogReader& r) { return r.LoadCatalogItemChunk(true); }},
      {kInDir, L::kTagHash, true, [](CatalogReader& r) { return r.LoadCatalogItemHashChunk(); }},
      {kInDir, L::kTagComment, true, [](CatalogReader& r) { return r.LoadCatalogItemCommentChunk(); }},
      {kInDir, L::kTagOrderIndex, true, [](CatalogReader& r) { return r.LoadCatalogItemOrderIndexChunk(); }},
      {kInDir, L::kTagFlag, true, [](CatalogReader& r) { return r.LoadFlagChunk(); }},
  };
  const State state = CurrentState();
  for (const Route& route : kRoutes) {
    if (route.in != state || !L::TagMatches(route.tag, m_tag)) continue;
    if (!route.leaf) return route.load(*this);
    // Each step runs only if the one before succeeded.
    return ReadOwnData() && route.load(*this) && SkipChunkRest();
  }
  // A tag with no entry for the current state is skipped whole.
  return SkipChunkRest();
}

bool CatalogReader::NoteThumbStore() {
  // Only the first store is told, at its own data: the bytes after the chunk header, up to the
  // chunk's own end.
  if (m_thumbSink && !m_thumbTold) {
    m_thumbTold = true;  // the open uses the first store as well
    m_thumbSink->OnThumbChunk(m_chunkStart + L::kChunkHeaderSize, m_ownEnd - L::kChunkHeaderSize);
  }
  return SkipChunkRest();
}

bool CatalogReader::ReadOwnData() {
  // The own data runs from the end of the header to the chunk's own end.
  if (!m_in.ReadInto(m_own, m_ownEnd - L::kChunkHeaderSize))
    return Fail(m_in.Failed() ? CatalogFileCode::ReadFailed : CatalogFileCode::CutShort,
                m_in.Failed() ? kReadFailedLine : kCutShortLine);
  Progress();
  return true;
}

bool CatalogReader::SkipChunkRest() {
  const uint64_t end = m_chunkStart + m_total;
  // A reader that consumed the whole chunk leaves nothing to skip.
  if (m_in.Position() >= end) return true;
  if (!m_in.Skip(end - m_in.Position()))
    return Fail(m_in.Failed() ? CatalogFileCode::ReadFailed : CatalogFileCode::CutShort,
                m_in.Failed() ? kReadFailedLine : kCutShortLine);
  Progress();
  return true;
}

bool CatalogReader::OpenChild(State inside) {
  // Each level costs a stack entry and, for folders, an item; a crafted
  // file must not make either unbounded.
  if (m_open.size() >= L::kMaxChunkDepth)
    return Fail(CatalogFileCode::TooDeep, L"Illegal chunk nesting. (Too deep)");
  // The recorded end is what LoadCatalogChunks compares the position against to close the chunk.
  m_open.push_back({m_tag, m_chunkStart + m_total, inside});
  return true;
}

void CatalogReader::EndCatalogChunk(const OpenChunk& chunk) {
  // Each open chunk undoes exactly what its own reader set up.
  switch (chunk.inside) {
    case kInCategory:
      if (!m_categories.empty()) m_categories.pop_back();
      break;
    case kInCatalog:
      // A catalog that ends with its root folder still open gives the root its children before the
      // catalog state is dropped.
      if (!m_folders.empty()) CloseFolder();
      m_catalog.reset();
      m_folders.clear();
      m_item = nullptr;
      break;
    case kInFile:
      m_item = nullptr;
      break;
    case kInDir:
      // Index 0 is the catalog's root folder, which only the end of the catalog closes.
      if (m_folders.size() > 1) CloseFolder();
      break;
    case kTop:
      break;
  }
}

void CatalogReader::CloseFolder() {
  // m_children is one flat list for all open folders; each folder owns the tail from its first
  // index. For example, a folder whose first index is 3 and whose children sit at 3..5 gets those
  // 3, and the list shrinks back to 3 entries.
  const size_t first = m_firstChild.back();
  m_folders.back()->AddChildren(std::span<CatalogItemPtr>(m_children).subspan(first));
  m_children.resize(first);
  m_firstChild.pop_back();
  m_folders.pop_back();
}

std::wstring CatalogReader::Text(const uint8_t* p, size_t size) const {
  return m_encoding == L::kEncodingUtf16 ? DecodeUtf16Le(p, size) : DecodeAnsi(p, size);
}

bool CatalogReader::ReadSlot(const uint8_t* area, uint64_t areaSize, uint32_t offset, uint32_t length,
                             uint8_t encoding, const wchar_t* lengthLine, const wchar_t* valueLine,
                             std::wstring* out) {
  // Each slot fault becomes a BadChunk with the line the caller gave for it.
  switch (ReadSlotString(area, areaSize, offset, length, encoding, out)) {
    case SlotResult::Ok: return true;
    case SlotResult::BadLength: return Fail(CatalogFileCode::BadChunk, lengthLine);
    case SlotResult::BadValue: return Fail(CatalogFileCode::BadChunk, valueLine);
    case SlotResult::BadEncoding:
      return Fail(CatalogFileCode::BadChunk,
                  L"Load.ReadStringFromData: illegal character code. [" + std::to_wstring(encoding) + L"]");
  }
  // Reached only for a result the switch does not name.
  return false;
}

bool CatalogReader::LoadCategoryChunk() {
  if (!ReadOwnData()) return false;
  // The id sits at bytes 0..3, the parent id at 4..7 and the name after them; fewer than 8 bytes
  // are refused.
  if (m_own.size() < 8) return Fail(CatalogFileCode::BadChunk, L"Illegal category chunk.");
  const uint32_t parentId = fqx::GetU32(m_own.data() + 4);
  CatalogCategoryPtr category = MakeCategory(fqx::GetU32(m_own.data()));
  category->m_name = Text(m_own.data() + 8, m_own.size() - 8);
  // The nesting gives the parent. A nested id with no enclosing category
  // would leave it attached nowhere, lost at the next save: the root then.
  if (parentId != 0 && !m_categories.empty())
    m_categories.back()->AddChild(category);
  else
    m_doc.m_rootCategory->AddChild(category);
  // Becomes the parent of the categories nested in this chunk, until EndCatalogChunk pops it.
  m_categories.push_back(category.get());
  return OpenChild(kInCategory);
}

bool CatalogReader::LoadCatalogChunk() {
  if (!ReadOwnData()) return false;
  namespace C = L::catalog;
  // Files of minor version 2 and later carry a longer record, with a disk type and a tag slot.
  const uint32_t record = m_minor >= 2 ? L::kCatalogRecordSize : L::kCatalogRecordSizeV1;
  if (m_own.size() < record) return Fail(CatalogFileCode::BadChunk, L"Illegal file chunk. (illegal size)");
  const uint8_t* r = m_own.data();
  // The text area follows the fixed record; each slot is an offset and a length into it, checked
  // by ReadSlotString.
  const uint8_t* area = r + record;
  const uint64_t areaSize = m_own.size() - record;
  CatalogPtr catalog = m_doc.CreateCatalog();
  if (m_minor >= 2) {
    const uint32_t diskType = fqx::GetU32(r + C::kDiskType);
    // The disk type indexes the four type texts.
    if (diskType > DISK_TYPE_REMOVABLE) return Fail(CatalogFileCode::BadChunk, L"Illegal file chunk. (illegal disk type)");
    catalog->m_diskType = static_cast<int>(diskType);
    const uint32_t tagLength = fqx::GetU32(r + C::kTagSlot + 4);
    if (!ReadSlot(area, areaSize, fqx::GetU32(r + C::kTagSlot), tagLength, m_encoding,
                  L"Illegal file chunk. (illegal tag len)", L"Illegal file chunk. (illegal tag value)",
                  &catalog->m_tag))
      return false;
  }
  struct Slot {
    uint32_t at;
    const wchar_t* lengthLine;
    const wchar_t* valueLine;
    std::wstring* out;
  };
  const Slot slots[] = {
      {C::kNameSlot, L"Illegal file chunk. (illegal name length)", L"Illegal file chunk. (illegal name value)",
       &catalog->m_name},
      {C::kRootSlot, L"Illegal file chunk. (illegal root length)", L"Illegal file chunk. (illegal root value)",
       &catalog->m_rootPath},
      {C::kVolumeSlot, L"Illegal file chunk. (illegal volume label length)",
       L"Illegal file chunk. (illegal volume label value)", &catalog->m_volumeName},
      {C::kCommentSlot, L"Illegal file chunk. (illegal comment length)", L"Illegal file chunk. (illegal comment value)",
       &catalog->m_comment},
  };
  for (const Slot& s : slots)
    if (!ReadSlot(area, areaSize, fqx::GetU32(r + s.at), fqx::GetU32(r + s.at + 4), m_encoding, s.lengthLine,
                  s.valueLine, s.out))
      return false;
  platform::SYSTEMTIME& t = catalog->m_time;
  // Eight 16-bit fields in this order, two bytes apart from kTime.
  uint16_t* fields[8] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds};
  for (int i = 0; i < 8; ++i) *fields[i] = fqx::GetU16(r + C::kTime + 2 * i);
  // The three disk sizes are stored with the high word first.
  catalog->m_diskAvail = fqx::GetU64HighFirst(r + C::kDiskAvail);
  catalog->m_diskTotal = fqx::GetU64HighFirst(r + C::kDiskTotal);
  catalog->m_diskFree = fqx::GetU64HighFirst(r + C::kDiskFree);
  catalog->m_categoryId = fqx::GetU32(r + C::kCategoryId);
  catalog->m_volumeSerial = fqx::GetU32(r + C::kSerial);
  // The stored next item id is not used: items are numbered anew.
  m_doc.AddCatalogWithId(catalog, fqx::GetU32(r + C::kId));
  m_catalog = catalog;
  // The root folder is the bottom of the folder stack; its children start at the current end of
  // m_children.
  m_folders.assign(1, catalog->m_root.get());
  m_firstChild.assign(1, m_children.size());
  m_item = nullptr;
  return OpenChild(kInCatalog);
}

bool CatalogReader::LoadCatalogPropertyChunk() {
  if (m_own.size() < 4) return Fail(CatalogFileCode::BadChunk, L"Illegal catalog property chunk.");
  // Only the property bits in the mask are kept.
  m_catalog->m_properties = fqx::GetU32(m_own.data()) & L::kCatalogPropertyMask;
  return true;
}

bool CatalogReader::LoadDvdPhysicalChunk() {
  if (m_own.size() < L::kDvdPhysicalSize)
    return Fail(CatalogFileCode::BadChunk, L"Illegal catalog chunk [DvdPhysicalFormatInfo].");
  auto extension = std::make_shared<CatalogExtensionDvdPhysicalFormatInfo>();
  // Exactly the fixed size is copied; any bytes beyond it are ignored.
  std::memcpy(extension->m_block.data(), m_own.data(), L::kDvdPhysicalSize);
  m_catalog->AddExtension(extension);
  return true;
}

bool CatalogReader::LoadDvdPreRecordedChunk() {
  if (m_own.size() < L::kDvdPreRecordedSize)
    return Fail(CatalogFileCode::BadChunk, L"Illegal catalog chunk [DvdPreRecordedInformationInLeadIn].");
  auto extension = std::make_shared<CatalogExtensionDvdPreRecordedInfoInLeadIn>();
  std::memcpy(extension->m_block.data(), m_own.data(), L::kDvdPreRecordedSize);
  m_catalog->AddExtension(extension);
  return true;
}

bool CatalogReader::LoadFlagChunk() {
  if (m_own.size() < L::kFlagSize) return Fail(CatalogFileCode::BadChunk, L"Illegal 'flag' chunk.");
  // Only the ordered bit is read; without it, the flag chunk changes nothing.
  if (!(fqx::GetU32(m_own.data()) & L::kFlagOrdered)) return true;
  // A flag directly in a catalog marks its root folder; elsewhere it marks the current folder, and
  // without one nothing is marked.
  CatalogFolder* folder = CurrentState() == kInCatalog ? m_folders.front() : CurrentFolder();
  if (folder) folder->m_state |= ITEM_STATE_ORDERED;
  return true;
}

void CatalogReader::Rollback() {
  // The document must not keep half a file: the next save would write it
  // over the good one.
  if (m_doc.m_catalogs.size() > m_catalogsBefore) m_doc.m_catalogs.resize(m_catalogsBefore);
  if (m_doc.m_rootCategory && m_doc.m_rootCategory->m_children.size() > m_categoriesBefore)
    m_doc.m_rootCategory->m_children.resize(m_categoriesBefore);
  m_doc.m_lastChangedCatalogId = m_lastChangedBefore;
  // The tag list is rebuilt to match the catalogs left.
  m_doc.RebuildTagList();
  // The reader's own state is cleared, so nothing points into the dropped catalogs.
  m_open.clear();
  m_categories.clear();
  m_folders.clear();
  m_firstChild.clear();
  m_children.clear();
  m_catalog.reset();
  m_item = nullptr;
}

void CatalogReader::GiveFreshIds() {
  // Ids name catalogs in removal and lookup: two catalogs with one id (or
  // id 0) would let removing one remove the other.
  std::unordered_set<uint32_t> used;
  uint32_t highest = 0;
  // The highest id over every catalog, those there before the read included, is where fresh ids
  // start.
  for (const CatalogPtr& c : m_doc.m_catalogs) highest = std::max(highest, c->m_id);
  std::vector<Catalog*> fresh;
  for (const CatalogPtr& c : m_doc.m_catalogs)
    if (c->m_id == 0 || !used.insert(c->m_id).second) fresh.push_back(c.get());
  uint32_t next = highest;
  for (Catalog* c : fresh) {
    do {
      // Ids 5, 5 and 0 give highest 5: the second 5 becomes 6 and the 0 becomes 7. Skipping 0
      // covers a count that wraps past the largest value.
      ++next;
    } while (next == 0 || used.count(next));
    c->m_id = next;
    used.insert(next);
  }
  // The last catalog, which is the last one read, is marked as last changed, with its id after
  // renumbering.
  if (m_doc.m_catalogs.size() > m_catalogsBefore) m_doc.m_lastChangedCatalogId = m_doc.m_catalogs.back()->m_id;

  // Id 0 is the root's: a stored category with it would be found as the
  // root, and its sub-categories, stored with parent id 0, would move below
  // the root at the next open.
  std::vector<CatalogCategory*> all;
  // A depth-first walk collects every category below the root, the root itself excluded.
  std::vector<CatalogCategory*> stack{m_doc.m_rootCategory.get()};
  while (!stack.empty()) {
    CatalogCategory* c = stack.back();
    stack.pop_back();
    for (const CatalogCategoryPtr& child : c->m_children) {
      all.push_back(child.get());
      stack.push_back(child.get());
    }
  }
  std::unordered_set<uint32_t> categoryIds;
  uint32_t highestCategory = 0;
  for (CatalogCategory* c : all) {
    categoryIds.insert(c->m_id);
    highestCategory = std::max(highestCategory, c->m_id);
  }
  uint32_t nextCategory = highestCategory;
  for (CatalogCategory* c : all) {
    // Only categories with id 0 are renumbered, above the highest id in use.
    if (c->m_id != 0) continue;
    do {
      ++nextCategory;
    } while (nextCategory == 0 || categoryIds.count(nextCategory));
    c->m_id = nextCategory;
    categoryIds.insert(nextCategory);
  }
}

}  // namespace hdx

CLoadCatalogThread::~CLoadCatalogThread() { StopAndWait(); }

uint32_t CLoadCatalogThread::Run() {
  m_status = hdx::CatalogFileStatus();
  fqx::FqxPtr<fqx::FqxFile> file;
  std::unique_ptr<hdx::InflatingInput> inflating;
  fqx::FqxXInputStream* input = nullptr;
  // A body offset of 0 means the file is read as it is; any other offset starts an inflater at
  // that offset.
  if (m_job.bodyOffset == 0) {
    file = hdx::OpenDocumentStream(m_job.path);
    if (file) input = static_cast<fqx::FqxXInputStream*>(file.get());
  } else {
    inflating = std::make_unique<hdx::InflatingInput>();
    if (inflating->Open(m_job.path, m_job.bodyOffset)) input = inflating.get();
  }
  // A missing document, or an input that failed to open, ends the job as OpenFailed without
  // reading.
  if (!m_job.document || !input) {
    m_status.code = hdx::CatalogFileCode::OpenFailed;
  } else {
    hdx::CatalogReader reader(*m_job.document, input);
    reader.SetProgress(m_job.bridge, m_job.target);
    // The lambda refers to the inflater, which lives in this function for as long as the reader
    // does.
    if (inflating) reader.SetPercentSource([&inflating] { return inflating->Percent(); });
    reader.SetThumbSink(m_job.thumbs);
    reader.SetCancel(&m_job.cancel);
    m_status = reader.Read();
    // A million items take a while to walk: not on the window's thread.
    if (m_status.ok()) m_job.document->PrepareOpenedCatalogs();
    // A header that is not a readable document, or the user's cancel, is not logged as a broken
    // file.
    if (!m_status.ok() && m_status.code != hdx::CatalogFileCode::BadHeader &&
        m_status.code != hdx::CatalogFileCode::Cancelled)
      hdx::LibraryLogLine(LOG_CHANNEL_ERROR, L"Catalog data is broken.");
  }
  // Posted whatever the outcome, so the dialog always learns that the reader has ended.
  hdx::PostWorkerEnd(m_job.bridge, m_job.target, m_status);
  return 0;
}

uint32_t CLoadCatalogThread::OnRunFailed(const fqx::FqxRunFailure& failure) {
  // The failure becomes a ReadFailed status with the thread's prefix, and the end is still posted,
  // so the dialog waiting on it closes.
  m_status = hdx::EscapedStatus(failure, hdx::CatalogFileCode::ReadFailed, L"CLoadCatalogThread: ");
  hdx::PostWorkerEnd(m_job.bridge, m_job.target, m_status);
  return kRunFailed;
}
