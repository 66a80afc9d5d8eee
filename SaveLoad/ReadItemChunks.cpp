// "file" and "dir" chunks and the chunks inside them.
#include <cstring>
#include <new>

#include "Catalog/CatalogExtension.h"
#include "Main/LibraryLog.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/CatalogText.h"
#include "SaveLoad/ExifKeyTable.h"
#include "SaveLoad/ReadCatalog.h"
#include "libfqx/dict/fqx_exif_rational.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/log/fqx_logging.h"

using fqx::GetDouble;
using fqx::GetFloat;
using fqx::GetU16;
using fqx::GetU32;
using fqx::GetU64;
using fqx::GetU64HighFirst;

namespace hdx {
namespace {

namespace L = layout;

// The "hash" chunk's type field indexes this table, so type 0 is MD5 and type 2 is SHA-1.
// LoadCatalogItemHashChunk ignores any type at or past kHashTypes.
constexpr DigestKind kHashKinds[L::kHashTypes] = {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha1,
                                                  DigestKind::Sha256, DigestKind::Sha512};

// Digest texts are ASCII; each byte becomes one character, so a stray byte
// makes the setter refuse the text.
const std::wstring& WidenAscii(const uint8_t* p, size_t n, std::wstring* text) {
  // The resize reuses the room of the string passed in, usually m_text. So the returned reference
  // holds this call's text only until the next use of that string.
  text->resize(n);
  for (size_t i = 0; i < n; ++i) (*text)[i] = static_cast<wchar_t>(p[i]);
  return *text;
}

// Lines split at "\n"; empty lines are dropped.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t pos = 0;
  // The loop uses `<=` so that the piece after the last "\n" is still taken. For "a\n\nb", it
  // pushes "a", skips the empty piece at 2, and pushes "b". An empty text yields no lines.
  while (pos <= text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    if (end > pos) lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

}  // namespace

// Builds one item from a "file" or "dir" record and queues it in m_children for its folder. It
// then opens the chunk so that the following chunks land inside it. The name is decoded into
// m_text, and any failed check ends the read through Fail or ReadSlot.
bool CatalogReader::LoadCatalogItemChunk(bool dir) {
  if (!ReadOwnData()) return false;
  const wchar_t* shortLine = dir ? L"Illegal dir chunk." : L"Illegal file chunk.";
  const wchar_t* lengthLine = dir ? L"Inavlid dir chunk. (Invalid name length)" : L"Inavlid file chunk. (Invalid name length)";
  const wchar_t* valueLine = dir ? L"Illegal dir chunk. (Invalid name value)" : L"Illegal file chunk. (Invalid name value)";
  const wchar_t* v2Line = dir ? L"Illegal dir chunk (version2)" : L"Illegal file chunk (version2)";
  // The whole V1 record must be present before any field is read from it.
  if (m_own.size() < L::kItemRecordSizeV1) return Fail(CatalogFileCode::BadChunk, shortLine);
  namespace I = L::item;
  const uint8_t* r = m_own.data();
  const uint32_t nameOffset = fqx::GetU32(r + I::kNameOffset);
  // Name slot offsets count from kItemNameBase, so the area passed in is the rest of the record.
  if (!ReadSlot(r + L::kItemNameBase, m_own.size() - L::kItemNameBase, nameOffset, fqx::GetU32(r + I::kNameLength),
                m_encoding, lengthLine, valueLine, &m_text))
    return false;
  // The version is not stored as a field. A name placed at kItemNameOffsetV2 marks a record that
  // carries the v2 fields, and such a record must then be the full kItemRecordSize.
  const bool v2 = nameOffset == L::kItemNameOffsetV2;
  if (v2 && m_own.size() < L::kItemRecordSize) return Fail(CatalogFileCode::BadChunk, v2Line);

  // The chunk decides the class; a kind byte saying otherwise would make a
  // plain item pose as a folder, or a folder vanish at the next save.
  CatalogItemPtr item;
  if (dir) {
    item = m_arena.MakeShared<CatalogFolder>();
    // Any kind word other than archive becomes a plain folder.
    item->m_kind = fqx::GetU32(r + I::kKind) == ITEM_KIND_ARCHIVE ? ITEM_KIND_ARCHIVE : ITEM_KIND_FOLDER;
  } else {
    item = m_arena.MakeShared<CatalogItem>();
    item->m_kind = ITEM_KIND_FILE;
  }
  item->SetName(m_text, m_arena);
  item->m_attributes = fqx::GetU32(r + I::kAttributes);
  item->m_createTime = fqx::GetU64(r + I::kCreateTime);
  item->m_updateTime = fqx::GetU64(r + I::kUpdateTime);
  item->m_accessTime = fqx::GetU64(r + I::kAccessTime);
  // The size is stored high word first, unlike the three times before it.
  item->m_size = fqx::GetU64HighFirst(r + I::kSize);
  item->m_level = 0;
  // Old digest bits of the word are left out: a digest's bit is set when
  // its "hash" or "md5" chunk gives a value the item accepts.
  if (v2) item->m_properties = fqx::GetU32(r + I::kProperties) & L::kItemPropertyMask;

  // Gathered until its folder ends, so each child list is allocated once;
  // its own children take the catalog from it before then.
  item->m_catalog = m_catalog.get();
  // The item's id comes from the catalog's own counter, not from the file.
  item->m_id = m_catalog->NewItemId();
  CatalogItem* added = item.get();
  m_children.push_back(std::move(item));
  // A file becomes m_item, so the md5, hash, thumb and extension chunks inside it attach to it.
  if (!dir) {
    m_item = added;
    return OpenChild(kInFile);
  }
  m_folders.push_back(static_cast<CatalogFolder*>(added));
  // This index is taken after the folder itself was pushed. If m_children held 3 entries, the
  // folder sits at index 3 and its children start at 4.
  m_firstChild.push_back(m_children.size());
  return OpenChild(kInDir);
}

// Only the first kMd5TextSize bytes are used, and extra bytes are ignored. Outside a "file" chunk
// the chunk is checked and then dropped, so folders never get an MD5 this way.
bool CatalogReader::LoadCatalogItemMd5Chunk() {
  if (m_own.size() < L::kMd5TextSize) return Fail(CatalogFileCode::BadChunk, L"Illegal MD5 chunk");
  if (m_item) m_item->SetMd5(WidenAscii(m_own.data(), L::kMd5TextSize, &m_text));
  return true;
}

// The head is a type word and a length word, followed by the digest text.
bool CatalogReader::LoadCatalogItemHashChunk() {
  if (m_own.size() < L::kHashHeadSize) return Fail(CatalogFileCode::BadChunk, L"Illegal hash chunk.");
  const uint32_t type = fqx::GetU32(m_own.data());
  const uint32_t length = fqx::GetU32(m_own.data() + 4);
  // The sum is done in 64 bits so that a length near 2^32 cannot wrap. With own data of 40 bytes
  // and an 8-byte head, a length of 33 gives 41 > 40 and fails.
  if (uint64_t{L::kHashHeadSize} + length > m_own.size())
    return Fail(CatalogFileCode::BadChunk, L"Illegal hash chunk. (Invalid hash length)");
  CatalogItem* target = m_item ? m_item : CurrentFolder();
  // An unknown type, or no item to take the digest, is skipped without failing, but only after the
  // length check has passed.
  if (type >= L::kHashTypes || !target) return true;
  // The setter sets the digest's bit only for a text it takes.
  target->SetDigest(kHashKinds[type], WidenAscii(m_own.data() + L::kHashHeadSize, length, &m_text));
  return true;
}

// The head holds a slot (offset, length), and the offset counts from the end of the head.
bool CatalogReader::ReadStringChunk(std::wstring* text) {
  if (m_own.size() < L::kStringHeadSize) return Fail(CatalogFileCode::BadChunk, L"Illegal string chunk.");
  return ReadSlot(m_own.data() + L::kStringHeadSize, m_own.size() - L::kStringHeadSize, fqx::GetU32(m_own.data()),
                  fqx::GetU32(m_own.data() + 4), m_encoding, L"Illegal string chunk. (Invalid string length)",
                  L"Illegal string chunk. (Invalid string value)", text);
}

bool CatalogReader::LoadCatalogItemCommentChunk() {
  std::wstring text;
  if (!ReadStringChunk(&text)) return false;
  // This goes by the parser state rather than by m_item. The open file gets the comment only while
  // a "file" is the innermost open chunk; otherwise it goes to the innermost folder, or to nothing
  // at the top of a catalog.
  CatalogItem* target = CurrentState() == kInFile ? m_item : CurrentFolder();
  // An empty comment sets neither the text nor ITEM_PROP_COMMENT.
  if (!target || text.empty()) return true;
  target->SetComment(text);
  target->m_properties |= ITEM_PROP_COMMENT;
  return true;
}

// The data is a count followed by that many 32-bit offsets, each added to the item's thumbnail
// extension.
bool CatalogReader::LoadCatalogItemThumbChunk() {
  if (m_own.size() < 4) return Fail(CatalogFileCode::BadChunk, L"Illegal FileThumb chunk.");
  const uint32_t count = fqx::GetU32(m_own.data());
  // Dividing avoids overflowing 4 * count. With 16 bytes of data, at most (16 - 4) / 4 = 3 offsets
  // fit.
  if ((m_own.size() - 4) / 4 < count)
    return Fail(CatalogFileCode::BadChunk, L"Illegal FileThumb chunk. (Invalid thumb offsets)");
  if (count == 0 || !m_item) return true;
  auto extension = std::make_shared<CatalogExtensionThumb>();
  extension->m_offsets.reserve(count);
  for (uint32_t i = 0; i < count; ++i) extension->AddThumb(fqx::GetU32(m_own.data() + 4 + 4 * size_t{i}));
  m_item->AddExtension(extension);
  return true;
}

bool CatalogReader::LoadCatalogItemVideoCodecChunk() {
  std::wstring text;
  if (!ReadStringChunk(&text)) return false;
  std::shared_ptr<CatalogExtensionVideoCodec> extension;
  // A failed allocation here is logged and the chunk is skipped while the read goes on. The other
  // extension readers instead fail with NoMemory.
  try {
    extension = std::make_shared<CatalogExtensionVideoCodec>();
  } catch (const std::bad_alloc&) {
    LogError(L"CLoadCatalogThread.LoadCatalogItemVideoCodecChunk: Bad alloc");
    return true;
  }
  extension->SetText(text.c_str());
  LibraryLogLine(LOG_CHANNEL_TRACE, L"  [VideoCodec] " + text);
  if (m_item) m_item->AddExtension(extension);
  return true;
}

// The head holds four (offset, length) slot pairs at 8 * i: container, video, audio and extra.
// Each slot's one line serves for both ways ReadSlot can fail.
bool CatalogReader::LoadCatalogItemVideoCodec2Chunk() {
  if (m_own.size() < L::kVideoCodec2HeadSize)
    return Fail(CatalogFileCode::BadChunk, L"CLoadCatalogThread.LoadCatalogItemVideoCodec2Chunk: Illegal chunk.");
  try {
    auto extension = std::make_shared<CatalogExtensionVideoCodec2>();
    static const wchar_t* const kLines[4] = {
        L"CLoadCatalogThread.LoadCatalogItemVideoCodec2Chunk: Invalid 'container' value",
        L"CLoadCatalogThread.LoadCatalogItemVideoCodec2Chunk: Invalid 'video' value",
        L"CLoadCatalogThread.LoadCatalogItemVideoCodec2Chunk: Invalid 'audio' value",
        L"CLoadCatalogThread.LoadCatalogItemVideoCodec2Chunk: Invalid 'extra' value"};
    std::wstring texts[4];
    // Always UTF-16, whatever the header says: old ANSI files keep them too.
    for (int i = 0; i < 4; ++i)
      if (!ReadSlot(m_own.data() + L::kVideoCodec2HeadSize, m_own.size() - L::kVideoCodec2HeadSize,
                    fqx::GetU32(m_own.data() + 8 * i), fqx::GetU32(m_own.data() + 8 * i + 4), L::kEncodingUtf16,
                    kLines[i], kLines[i], &texts[i]))
        return false;
    extension->m_container = texts[0];
    // The container stays one text. Video, audio and extra become lists of lines, with empty lines
    // dropped.
    extension->m_video = SplitLines(texts[1]);
    extension->m_audio = SplitLines(texts[2]);
    extension->m_extra = SplitLines(texts[3]);
    if (m_item) m_item->AddExtension(extension);
  } catch (const std::bad_alloc&) {
    // A failure inside the try drops the half-built extension, and the item is left without it.
    return Fail(CatalogFileCode::NoMemory, L"CLoadCatalogThread.LoadCatalogItemVideoCodec2Chunk: Bad alloc.");
  }
  return true;
}

// The head holds six 32-bit numbers and five slots. Slot texts use the document's encoding and
// count from the end of the head.
bool CatalogReader::LoadCatalogItemMp3TagChunk() {
  if (m_own.size() < L::kMp3TagHeadSize)
    return Fail(CatalogFileCode::BadChunk, L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Illegal chunk.");
  try {
    namespace M = L::mp3;
    const uint8_t* h = m_own.data();
    auto extension = std::make_shared<CatalogExtensionMp3Tag>();
    extension->Channels = static_cast<int>(fqx::GetU32(h + M::kChannels));
    extension->BitRate = static_cast<int>(fqx::GetU32(h + M::kBitRate));
    extension->SampleRate = static_cast<int>(fqx::GetU32(h + M::kSampleRate));
    extension->Length = static_cast<int>(fqx::GetU32(h + M::kLength));
    extension->Year = static_cast<int>(fqx::GetU32(h + M::kYear));
    extension->TrackNo = static_cast<int>(fqx::GetU32(h + M::kTrackNo));
    const uint32_t slotAt[5] = {M::kTitleSlot, M::kArtistSlot, M::kAlbumSlot, M::kCommentSlot, M::kGenreSlot};
    static const wchar_t* const kUtf16Lines[5] = {
        L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Invalid 'title' value",
        L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Invalid 'artist' value",
        L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Invalid 'album' value",
        L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Invalid 'comment' value",
        L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Invalid 'genre' value"};
    std::wstring texts[5];
    for (int i = 0; i < 5; ++i) {
      // Under UTF-16 the failure line names the field, while other encodings share a single line.
      const wchar_t* line = m_encoding == L::kEncodingUtf16
                                ? kUtf16Lines[i]
                                : L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Illegal chunk. (Invalid name value)";
      if (!ReadSlot(h + L::kMp3TagHeadSize, m_own.size() - L::kMp3TagHeadSize, fqx::GetU32(h + slotAt[i]),
                    fqx::GetU32(h + slotAt[i] + 4), m_encoding, line, line, &texts[i]))
        return false;
    }
    // The texts are applied in slot order: title, artist, album, comment, genre.
    extension->SetTrack(texts[0].c_str());
    extension->SetArtist(texts[1].c_str());
    extension->SetAlbum(texts[2].c_str());
    extension->SetComment(texts[3].c_str());
    extension->SetGenre(texts[4].c_str());
    if (m_item) m_item->AddExtension(extension);
  } catch (const std::bad_alloc&) {
    return Fail(CatalogFileCode::NoMemory, L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Bad alloc.");
  }
  return true;
}

// The first four bytes are read as signed, so 0xFFFFFFFF gives an order index of -1.
bool CatalogReader::LoadCatalogItemOrderIndexChunk() {
  if (m_own.size() < 4) return Fail(CatalogFileCode::BadChunk, L"Illegal 'oidx' chunk.");
  // The open file takes the index first, otherwise the innermost folder; with neither, the index
  // is dropped.
  CatalogItem* target = m_item ? m_item : CurrentFolder();
  if (target) target->m_orderIndex = static_cast<int32_t>(fqx::GetU32(m_own.data()));
  return true;
}

// Reads a count at offset 4 and that many fixed-size entries. Each entry holds a key index, a
// type, a length and value bytes, and becomes one keyed value in the item's EXIF extension.
bool CatalogReader::LoadCatalogItemExifChunk() {
  static constexpr wchar_t kPrefix[] = L"CLoadCatalogThread.LoadCatalogItemExifChunk: ";
  const size_t size = m_own.size();
  if (size < L::kExifHeadSize) return Fail(CatalogFileCode::BadChunk, std::wstring(kPrefix) + L"Illegal chunk.");
  const uint8_t* o = m_own.data();
  const uint32_t count = fqx::GetU32(o + 4);
  // The division keeps count * kExifEntrySize from overflowing while still proving that every
  // entry fits.
  if ((size - L::kExifHeadSize) / L::kExifEntrySize < count)
    return Fail(CatalogFileCode::BadChunk, std::wstring(kPrefix) + L"Illegal chunk. (Invalid entry count)");
  try {
    auto extension = std::make_shared<CatalogExtensionExif>();
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = o + L::kExifHeadSize + size_t{L::kExifEntrySize} * i;
      const uint32_t index = fqx::GetU32(e);
      // A key index outside the key table skips that entry but does not fail the chunk.
      if (index >= static_cast<uint32_t>(kExifKeyCount)) continue;
      const uint16_t type = fqx::GetU16(e + 4);
      const uint16_t length = fqx::GetU16(e + 6);
      const uint8_t* v = e + 8;
      FqxValue value;
      switch (type) {
        case EXIF_TYPE_TEXT:
          // A short text sits inside the entry's value bytes. A longer one sits at an offset
          // counted from the start of the chunk's own data, not from the entry.
          if (length <= L::kExifInlineText) {
            value.SetBytes(v, length);
          } else {
            const uint32_t at = fqx::GetU32(v);
            // The subtraction keeps the check from wrapping. With size 100, offset 90 and length
            // 20, 20 > 10 fails.
            if (at > size || length > size - at)
              return Fail(CatalogFileCode::BadChunk, std::wstring(kPrefix) + L"Illegal chunk. (Invalid text offset)");
            value.SetBytes(o + at, length);
          }
          break;
        case EXIF_TYPE_INT8: value.SetInt8(static_cast<int8_t>(v[0])); break;
        case EXIF_TYPE_UINT8: value.SetUInt8(v[0]); break;
        case EXIF_TYPE_INT16: value.SetInt16(static_cast<int16_t>(fqx::GetU16(v))); break;
        case EXIF_TYPE_UINT16: value.SetUInt16(fqx::GetU16(v)); break;
        case EXIF_TYPE_INT32: value.SetInt32(static_cast<int32_t>(fqx::GetU32(v))); break;
        case EXIF_TYPE_UINT32: value.SetUInt32(fqx::GetU32(v)); break;
        case EXIF_TYPE_FLOAT: value.SetFloat(fqx::GetFloat(v)); break;
        case EXIF_TYPE_INT64: value.SetInt64(static_cast<int64_t>(fqx::GetU64(v))); break;
        case EXIF_TYPE_UINT64: value.SetUInt64(fqx::GetU64(v)); break;
        case EXIF_TYPE_DOUBLE: value.SetDouble(fqx::GetDouble(v)); break;
        case EXIF_TYPE_URATIONAL:
        case EXIF_TYPE_SRATIONAL: {
          ExifRational r;
          // Both rational kinds keep the raw words, and the flag tells them apart, 1 meaning
          // signed.
          r.flag = type == EXIF_TYPE_SRATIONAL ? 1 : 0;
          r.numerator = fqx::GetU32(v);
          r.denominator = fqx::GetU32(v + 4);
          r.StoreIn(value);
          break;
        }
        // An unknown type is still stored under its key, as an empty value.
        default: value.Reset(); break;
      }
      extension->m_dict.Set(ExifKeyTable[index].key, value);
    }
    if (m_item) m_item->AddExtension(extension);
  } catch (const std::bad_alloc&) {
    return Fail(CatalogFileCode::NoMemory, std::wstring(kPrefix) + L"Bad alloc.");
  }
  return true;
}

}  // namespace hdx
