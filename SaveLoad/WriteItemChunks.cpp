// "file" and "dir" chunks and the chunks inside them.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "Main/LibraryLog.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/CatalogText.h"
#include "SaveLoad/ExifKeyTable.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/dict/fqx_exif_rational.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"

using fqx::PutDouble;
using fqx::PutFloat;
using fqx::PutU16;
using fqx::PutU32;
using fqx::PutU64;
using fqx::PutU64HighFirst;

namespace hdx {
namespace {

namespace L = layout;

// Stored hash type numbers in the same order as kHashKinds: entry i of both arrays names one
// digest, so the two arrays must be changed together, and hashes go out as MD5, CRC32, SHA-1,
// SHA-256, then SHA-512.
constexpr uint32_t kHashOrder[L::kHashTypes] = {
    static_cast<uint32_t>(L::HashType::Md5), static_cast<uint32_t>(L::HashType::Crc32),
    static_cast<uint32_t>(L::HashType::Sha1), static_cast<uint32_t>(L::HashType::Sha256),
    static_cast<uint32_t>(L::HashType::Sha512)};
constexpr DigestKind kHashKinds[L::kHashTypes] = {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha1,
                                                  DigestKind::Sha256, DigestKind::Sha512};

// Rounds up to a multiple of 4: 5 and 6 give 8, 8 stays 8.
uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~uint32_t{3}; }

// Bytes of an EXIF text value as stored: byte strings only, cut to what a
// u16 holds, and there between two characters.
uint32_t ExifTextLength(const FqxValue& value) {
  // Anything other than a non-null byte string stores no text, so its entry's count is 0.
  if (value.GetType() != FqxValue::Type::kBytes || !value.GetBytes()) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(value.GetBytes()), value.GetSize());
  return static_cast<uint32_t>(platform::CharacterPrefixLength(bytes, L::kExifMaxText));
}

bool ExifTextIsCut(const FqxValue& value) {
  // Judged by raw size alone; it decides only whether a cut is logged.
  return value.GetType() == FqxValue::Type::kBytes && value.GetSize() > L::kExifMaxText;
}

}  // namespace

// Fills m_own with the fixed item record and the padded name behind it; BeginParent then writes
// that as the own data of a file or dir chunk. Returns false once the writer has failed.
bool CatalogWriter::BuildItemRecord(const CatalogItem& item, uint32_t parentId) {
  if (Failed()) return false;
  ResetStrings();
  uint32_t nameLength = 0;
  // An empty name is stored as nothing: a slot holding only zero bytes is
  // one the reader refuses.
  const std::wstring name = item.GetName();
  if (!name.empty() && !AddPaddedString(name, &nameLength)) return false;
  // The record head is zeroed, so any field not set below is stored as 0.
  if (!StartOwn(L::kItemRecordSize, false)) return false;
  namespace I = L::item;
  uint8_t* r = Own();
  fqx::PutU32(r + I::kId, item.m_id);
  fqx::PutU32(r + I::kKind, static_cast<uint32_t>(item.m_kind));
  // The name's position is the fixed kItemNameOffsetV2; AddPaddedString reports only a length.
  fqx::PutU32(r + I::kNameOffset, L::kItemNameOffsetV2);
  fqx::PutU32(r + I::kNameLength, nameLength);
  fqx::PutU64(r + I::kCreateTime, item.GetCreateTime());
  fqx::PutU64(r + I::kUpdateTime, item.GetUpdateTime());
  fqx::PutU64(r + I::kAccessTime, item.GetAccessTime());
  fqx::PutU32(r + I::kParentId, parentId);
  // Only the size is written high half first; the other fields are plain little-endian.
  fqx::PutU64HighFirst(r + I::kSize, item.GetSize());
  fqx::PutU32(r + I::kAttributes, item.GetAttributes());
  // Property bits outside kItemPropertyMask are not stored.
  fqx::PutU32(r + I::kProperties, item.m_properties & L::kItemPropertyMask);
  return true;
}

// A file chunk is a parent: the item record is its own data, then come the children in a fixed
// order (hashes, comment, thumbs, codec text, codec2, MP3 tag, order index, EXIF), then EndParent
// writes the header again with the final size. Each child writer returns at once after a failure,
// so the item counts as written only when EndParent succeeds.
void CatalogWriter::WriteFileChunk(const CatalogItem& item, uint32_t parentId, bool ordered) {
  static constexpr Lines kLines{L"WriteCatalog.Catalog.File> Write chunk header failed.",
                                L"WriteCatalog.Catalog.Data> Write chunk data failed.",
                                L"WriteCatalog.Catalog.File> Update chunk header failed."};
  if (!BuildItemRecord(item, parentId)) return;
  OpenChunk chunk;
  if (!BeginParent(L::kTagFile, kLines, &chunk)) return;
  WriteHashChunks(item);
  const std::wstring comment = item.GetComment();
  if (!comment.empty()) WriteStringChunk(L::kTagComment, comment);

  // The first record of each kind, as FindExtension would give it.
  const CatalogExtensionThumb* thumb = nullptr;
  const CatalogExtensionVideoCodec* codec = nullptr;
  const CatalogExtensionVideoCodec2* codec2 = nullptr;
  const CatalogExtensionMp3Tag* mp3 = nullptr;
  const CatalogExtensionExif* exif = nullptr;
  // One pass keeps the first extension of each type; later ones of the same type are ignored.
  for (const CatalogExtensionPtr& e : item.Extensions()) {
    if (!thumb) thumb = dynamic_cast<const CatalogExtensionThumb*>(e.get());
    if (!codec) codec = dynamic_cast<const CatalogExtensionVideoCodec*>(e.get());
    if (!codec2) codec2 = dynamic_cast<const CatalogExtensionVideoCodec2*>(e.get());
    if (!mp3) mp3 = dynamic_cast<const CatalogExtensionMp3Tag*>(e.get());
    if (!exif) exif = dynamic_cast<const CatalogExtensionExif*>(e.get());
  }
  // An empty thumb list or empty codec text writes no chunk.
  if (thumb && !thumb->m_offsets.empty()) WriteItemThumbChunk(thumb->m_offsets);
  if (codec && !codec->GetText().empty()) WriteStringChunk(L::kTagVideoCodec, codec->GetText());
  if (codec2) WriteVideoCodec2Chunk(*codec2);
  if (mp3) WriteMp3TagChunk(*mp3);
  // The order index is written only when the caller passes ordered.
  if (ordered) WriteOrderIndexChunk(item.m_orderIndex);
  if (exif) WriteExifChunk(item, *exif);
  if (EndParent(chunk, kLines)) ItemWritten();
}

// The dir chunk is still open when this returns; everything written before EndDirChunk falls
// inside it.
bool CatalogWriter::BeginDirChunk(const CatalogItem& item, uint32_t parentId, OpenChunk* chunk) {
  static constexpr Lines kLines{L"WriteCatalog.Catalog.Dir> Write chunk header failed.",
                                L"WriteCatalog.Catalog.Data> Write chunk data failed.", nullptr};
  return BuildItemRecord(item, parentId) && BeginParent(L::kTagDir, kLines, chunk);
}

void CatalogWriter::EndDirChunk(const CatalogItem& item, const OpenChunk& chunk, bool ordered) {
  // Header and data lines are null because this step only writes the header again.
  static constexpr Lines kLines{nullptr, nullptr, L"WriteCatalog.Catalog.Dir> Update chunk header failed."};
  WriteHashChunks(item);
  const std::wstring comment = item.GetComment();
  if (!comment.empty()) WriteStringChunk(L::kTagComment, comment);
  if (ordered) WriteOrderIndexChunk(item.m_orderIndex);
  // A dir whose state is ordered also gets a flag chunk, after its order index.
  if (item.m_state & ITEM_STATE_ORDERED) WriteFlagChunk();
  if (EndParent(chunk, kLines)) ItemWritten();
}

void CatalogWriter::WriteHashChunks(const CatalogItem& item) {
  // The loop stops at the first failure.
  for (uint32_t i = 0; i < L::kHashTypes && !Failed(); ++i) {
    // Digests the item does not hold are skipped.
    if (!item.DigestData(kHashKinds[i])) continue;
    // Lower-case hexadecimal of exactly the digest's length, from its bytes.
    const std::wstring hex = item.GetDigest(kHashKinds[i]);
    // Own data is the stored type (u32), the character count (u32), then one byte per hex
    // character; a SHA-1 gives 40 characters, so kHashHeadSize + 40 bytes.
    m_own.assign(L::kHashHeadSize + hex.size(), 0);
    fqx::PutU32(Own(), kHashOrder[i]);
    fqx::PutU32(Own() + 4, static_cast<uint32_t>(hex.size()));
    // Each hex digit is ASCII, so its low byte is the character itself.
    for (size_t k = 0; k < hex.size(); ++k) m_own[L::kHashHeadSize + k] = static_cast<uint8_t>(hex[k]);
    WriteLeaf(L::kTagHash, {L"WriteCatalog.Catalog.File.Hash> Write chunk header failed.",
                            L"WriteCatalog.Catalog.File.Hash> Write chunk data failed.", nullptr});
  }
}

void CatalogWriter::WriteStringChunk(uint32_t tag, std::wstring_view text) {
  if (Failed()) return;
  // m_text is reused for each string and holds its UTF-16 bytes.
  m_text.clear();
  AppendUtf16Le(m_text, text);
  // m_text always holds an even number of bytes, so the 2-byte terminator and padding add at most
  // 4; checking with +4 keeps the total within kMaxChunkTotal before any cast to u32.
  if (m_text.size() + L::kChunkHeaderSize + L::kStringHeadSize + 4 > L::kMaxChunkTotal) {
    FailTooLarge(tag);
    return;
  }
  // The stored length counts the terminator: "ab" is 4 bytes of UTF-16, so length 6, padded to 8
  // zero-filled bytes behind the head of u32 0 and u32 length.
  const uint32_t length = static_cast<uint32_t>(m_text.size() + 2);
  m_own.assign(L::kStringHeadSize + size_t{RoundUp4(length)}, 0);
  fqx::PutU32(Own(), 0);
  fqx::PutU32(Own() + 4, length);
  std::memcpy(Own() + L::kStringHeadSize, m_text.data(), m_text.size());
  WriteLeaf(tag, {L"WriteCatalog.String> Write chunk header failed.", L"WriteCatalog.String> Write chunk data failed.",
                  nullptr});
}

void CatalogWriter::WriteItemThumbChunk(const std::vector<uint32_t>& offsets) {
  if (Failed()) return;
  // Computed in 64 bits so a huge list cannot wrap before the check; 3 offsets give
  // kChunkHeaderSize + 4 + 12.
  const uint64_t total = uint64_t{L::kChunkHeaderSize} + 4 + 4 * uint64_t{offsets.size()};
  if (total > L::kMaxChunkTotal) {
    FailTooLarge(L::kTagThumb);
    return;
  }
  // There are no children, so the own end equals the total. The data does not go through m_own:
  // the count and then each offset are separate 4-byte writes.
  if (!PutHeader(L::kTagThumb, static_cast<uint32_t>(total), static_cast<uint32_t>(total),
                 L"WriteCatalog.Catalog.File.Thumb> Write chunk header failed."))
    return;
  uint8_t word[4];
  fqx::PutU32(word, static_cast<uint32_t>(offsets.size()));
  if (!Put(word, 4, L"WriteCatalog.Catalog.File.Thumb> Write thumb count failed.", L::kTagThumb)) return;
  for (uint32_t offset : offsets) {
    fqx::PutU32(word, offset);
    if (!Put(word, 4, L"WriteCatalog.Catalog.File.Thumb> Write thumb offset failed.", L::kTagThumb)) return;
  }
}

void CatalogWriter::WriteVideoCodec2Chunk(const CatalogExtensionVideoCodec2& codec) {
  if (Failed()) return;
  // Four slots in this order; the video, audio and extra lists each become one newline-joined
  // text.
  const std::wstring strings[4] = {codec.m_container, JoinLines(codec.m_video), JoinLines(codec.m_audio),
                                   JoinLines(codec.m_extra)};
  uint32_t slots[4][2];
  ResetStrings();
  for (int i = 0; i < 4; ++i)
    if (!AddString(strings[i], &slots[i][0], &slots[i][1])) return;
  if (!StartOwn(L::kVideoCodec2HeadSize, true)) return;
  // Each slot is offset then length, 8 bytes, counted from the start of the head.
  for (int i = 0; i < 4; ++i) {
    fqx::PutU32(Own() + 8 * i, slots[i][0]);
    fqx::PutU32(Own() + 8 * i + 4, slots[i][1]);
  }
  WriteLeaf(L::kTagVideoCodec2, {L"WriteCatalog.Catalog.File.VideoCodec2> Write chunk header failed.",
                                 L"WriteCatalog.Catalog.File.VideoCodec2> Write chunk data failed.", nullptr});
}

void CatalogWriter::WriteMp3TagChunk(const CatalogExtensionMp3Tag& tag) {
  if (Failed()) return;
  namespace M = L::mp3;
  // Five texts, each going to the slot at the offset slotAt gives for the same index.
  const std::wstring strings[5] = {tag.GetTrack(), tag.GetArtist(), tag.GetAlbum(), tag.GetComment(), tag.GetGenre()};
  const uint32_t slotAt[5] = {M::kTitleSlot, M::kArtistSlot, M::kAlbumSlot, M::kCommentSlot, M::kGenreSlot};
  uint32_t slots[5][2];
  ResetStrings();
  for (int i = 0; i < 5; ++i)
    if (!AddString(strings[i], &slots[i][0], &slots[i][1])) return;
  if (!StartOwn(L::kMp3TagHeadSize, true)) return;
  uint8_t* o = Own();
  for (int i = 0; i < 5; ++i) {
    fqx::PutU32(o + slotAt[i], slots[i][0]);
    fqx::PutU32(o + slotAt[i] + 4, slots[i][1]);
  }
  // The numeric fields are stored as their u32 bits.
  fqx::PutU32(o + M::kChannels, static_cast<uint32_t>(tag.Channels));
  fqx::PutU32(o + M::kBitRate, static_cast<uint32_t>(tag.BitRate));
  fqx::PutU32(o + M::kSampleRate, static_cast<uint32_t>(tag.SampleRate));
  fqx::PutU32(o + M::kLength, static_cast<uint32_t>(tag.Length));
  fqx::PutU32(o + M::kYear, static_cast<uint32_t>(tag.Year));
  fqx::PutU32(o + M::kTrackNo, static_cast<uint32_t>(tag.TrackNo));
  WriteLeaf(L::kTagMp3Tag, {L"WriteCatalog.Catalog.File.Mp3Tag> Write chunk header failed.",
                            L"WriteCatalog.Catalog.File.Mp3Tag> Write chunk data failed.", nullptr});
}

void CatalogWriter::WriteOrderIndexChunk(int32_t index) {
  if (Failed()) return;
  m_own.assign(4, 0);
  // Stored as the int's bits: -1 becomes 0xFFFFFFFF.
  fqx::PutU32(Own(), static_cast<uint32_t>(index));
  WriteLeaf(L::kTagOrderIndex, {L"WriteCatalog.Catalog.File.OrderIndex> Write chunk header failed.",
                                L"WriteCatalog.Catalog.File.OrderIndex> Write chunk data failed.", nullptr});
}

void CatalogWriter::WriteExifChunk(const CatalogItem& item, const CatalogExtensionExif& exif) {
  if (Failed()) return;
  // First pass: which keys are stored and how much text goes out of line.
  uint64_t count = 0;
  uint64_t textBytes = 0;
  for (const auto& [key, value] : exif.m_dict) {
    const int type = ExifKeyValueType(key);
    // Keys the table gives no type or index for are left out of both passes.
    if (type == EXIF_TYPE_NONE || ExifKeyIndex(key) < 0) continue;
    ++count;
    if (type == EXIF_TYPE_TEXT && ExifTextIsCut(value)) LogExifTextCut(item, key, ExifTextLength(value));
    // Only texts longer than kExifInlineText take room in the text area; shorter ones fit inside
    // their entry.
    if (type == EXIF_TYPE_TEXT && ExifTextLength(value) > L::kExifInlineText) textBytes += ExifTextLength(value);
  }
  // Own data is the head, one fixed entry per key, then the text area rounded up to 4: two keys
  // with one 10-byte text out of line give head + 2 entries + 12.
  const uint64_t own = L::kExifHeadSize + L::kExifEntrySize * count + ((textBytes + 3) & ~uint64_t{3});
  if (own + L::kChunkHeaderSize > L::kMaxChunkTotal) {
    FailTooLarge(L::kTagExif);
    return;
  }
  // Zero-filled, so any value byte not set below stays 0.
  m_own.assign(own, 0);
  std::memcpy(Own(), L::kExifMark, 4);
  fqx::PutU32(Own() + 4, static_cast<uint32_t>(count));
  uint8_t* entry = Own() + L::kExifHeadSize;
  // The text area starts right after the last entry; each out-of-line text goes at textAt, which
  // then moves by its length, with no padding between texts.
  uint32_t textAt = static_cast<uint32_t>(L::kExifHeadSize + L::kExifEntrySize * count);
  // Second pass, same order: the entries and the text area.
  for (const auto& [key, value] : exif.m_dict) {
    const int type = ExifKeyValueType(key);
    const int index = ExifKeyIndex(key);
    if (type == EXIF_TYPE_NONE || index < 0) continue;
    fqx::PutU32(entry, static_cast<uint32_t>(index));
    // An entry is the key's index (u32), type (u16), count (u16, 1 unless text), then the value
    // from byte 8.
    fqx::PutU16(entry + 4, static_cast<uint16_t>(type));
    fqx::PutU16(entry + 6, 1);
    uint8_t* v = entry + 8;
    switch (type) {
      case EXIF_TYPE_TEXT: {
        const uint32_t n = ExifTextLength(value);
        // For text the count is the stored byte length, which ExifTextLength keeps within a u16.
        fqx::PutU16(entry + 6, static_cast<uint16_t>(n));
        if (n <= L::kExifInlineText) {
          if (n) std::memcpy(v, value.GetBytes(), n);
        } else {
          std::memcpy(Own() + textAt, value.GetBytes(), n);
          // Out of line, the value holds the text's offset within the own data.
          fqx::PutU32(v, textAt);
          textAt += n;
        }
        break;
      }
      case EXIF_TYPE_INT8: v[0] = static_cast<uint8_t>(value.ToInt8()); break;
      case EXIF_TYPE_UINT8: v[0] = value.ToUInt8(); break;
      case EXIF_TYPE_INT16: fqx::PutU16(v, static_cast<uint16_t>(value.ToInt16())); break;
      case EXIF_TYPE_UINT16: fqx::PutU16(v, value.ToUInt16()); break;
      case EXIF_TYPE_INT32: fqx::PutU32(v, static_cast<uint32_t>(value.ToInt32())); break;
      case EXIF_TYPE_UINT32: fqx::PutU32(v, value.ToUInt32()); break;
      case EXIF_TYPE_FLOAT: fqx::PutFloat(v, value.ToFloat()); break;
      case EXIF_TYPE_INT64:
      case EXIF_TYPE_UINT64: fqx::PutU64(v, static_cast<uint64_t>(value.ToInt64())); break;
      case EXIF_TYPE_DOUBLE: fqx::PutDouble(v, value.ToDouble()); break;
      case EXIF_TYPE_URATIONAL:
      case EXIF_TYPE_SRATIONAL: {
        ExifRational r;
        // A value that cannot be read as a rational leaves its 8 bytes zero.
        if (ExifRational::ReadFrom(value, &r)) {
          fqx::PutU32(v, r.numerator);
          fqx::PutU32(v + 4, r.denominator);
        }
        break;
      }
      default: break;
    }
    entry += L::kExifEntrySize;
  }
  WriteLeaf(L::kTagExif, {L"WriteCatalog.Catalog.File.Exif> Write chunk header failed.",
                          L"WriteCatalog.Catalog.File.Exif> Write chunk data failed.", nullptr});
}

void CatalogWriter::LogExifTextCut(const CatalogItem& item, const std::string& key, uint32_t kept) {
  // An item with no catalog logs an empty catalog name.
  const std::wstring catalog = item.m_catalog ? item.m_catalog->m_name : std::wstring();
  // Each key byte is widened to one wide character; the path is joined with backslashes.
  LibraryLogLine(LOG_CHANNEL_ERROR,
                 fqx::FormatString(L"WriteCatalog.Catalog.File.Exif> Text %s of [%s] %s cut to %u bytes.",
                                   std::wstring(key.begin(), key.end()).c_str(), catalog.c_str(),
                                   item.GetPath(L'\\').c_str(), static_cast<unsigned>(kept)));
}

}  // namespace hdx
