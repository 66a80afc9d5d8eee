// The catalog document file (".hdxc"): tags, header sizes, record layouts
// and limits shared by the writer, the reader, the compressor and the dump.
//
// A file is a 16-byte header followed by chunks. The header holds "hdxc",
// the version as two pairs of ASCII digits ("0104": major 1, minor 4),
// "zcmp" and the text encoding in byte 12 (4 UTF-16LE, 1 the ANSI code page
// CP932; the writer always writes 4), then three zero bytes.
//
// Every chunk starts with a 16-byte header: four tag bytes ("dir" and "md5"
// end in a zero byte), the total size (header, own data and all children),
// the header size (16) and the header size plus the own-data size, which is
// where the first child starts. Children follow the own data back to back,
// so a chunk's total is 16 + own data + the totals of its children. Sizes
// are 32-bit: no chunk, the thumbnail store included, reaches 4 GiB.
//
// Integers are little-endian u32 unless a layout says otherwise. The 64-bit
// sizes of catalogs and items are two u32 with the HIGH half first; FILETIMEs
// are low half first; a SYSTEMTIME is its eight u16 fields in order. Texts
// carry their terminator (2 zero bytes in UTF-16, 1 in ANSI) and their stored
// length counts it; an empty text in a string slot is nothing, offset and
// length 0 (the catalog record) or offset = the running sum (the others).
// "Padded to 4" means zero bytes up to the next multiple of 4.
//
// Top level, in this order: "pass" (the password digest as 32 UTF-16LE
// characters, no terminator), "thmb" (the whole thumbnail store), one "cate"
// per category below the root (sub-categories nested depth-first), one
// "cata" per catalog. In the document file as saved, the header, "pass" and
// "thmb" stay as they are and everything behind them is one zlib stream.
//
//   cate: u32 id, u32 parent id (0 below the root), name padded to 4.
//   cata: a 100-byte record (88 in files of minor version 1) and a string
//         area padded to 4; children "prop", "mkp5", "dpfi", "dpri", "flag",
//         then one "file" or "dir" per child of the root folder.
//   file: the 60-byte item record and the name padded to 4; children "hash"
//         (MD5, CRC32, SHA-1, SHA2-256, SHA2-512), "comm", "thmb" (offsets
//         into the store), "vico", "vic2", "mp3t", "oidx", "exif".
//   dir:  the same record; children: its own items first, then "hash",
//         "comm", "oidx", "flag".
// The record layouts are spelled out with the constants below. Older forms
// the reader still accepts: "mkps" to "mkp4" presets, "md5" digests, item
// records without the property word (name offset other than 4), 88-byte
// catalog records and ANSI texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hdx::layout {

constexpr uint32_t kFileHeaderSize = 16;
constexpr uint32_t kChunkHeaderSize = 16;
constexpr char kMagic[4] = {'h', 'd', 'x', 'c'};
constexpr char kVersion[4] = {'0', '1', '0', '4'};
constexpr char kCompressMark[4] = {'z', 'c', 'm', 'p'};
constexpr int kMajorVersion = 1;
constexpr int kMinMinorVersion = 1;
constexpr int kMaxMinorVersion = 4;

// Byte 12 of the file header.
constexpr uint8_t kEncodingAnsi = 1;
constexpr uint8_t kEncodingUtf16 = 4;

// Tags as their four bytes read little-endian, so a header's first word
// compares directly. "dir" and "md5" carry a zero fourth byte when written.
constexpr uint32_t MakeTag(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}
constexpr uint32_t kTagPass = MakeTag("pass");
constexpr uint32_t kTagThumb = MakeTag("thmb");
constexpr uint32_t kTagCategory = MakeTag("cate");
constexpr uint32_t kTagCatalog = MakeTag("cata");
constexpr uint32_t kTagProperty = MakeTag("prop");
constexpr uint32_t kTagPreset = MakeTag("mkp5");
constexpr uint32_t kTagPreset1 = MakeTag("mkps");  // the older preset forms
constexpr uint32_t kTagPreset2 = MakeTag("mkp2");
constexpr uint32_t kTagPreset3 = MakeTag("mkp3");
constexpr uint32_t kTagPreset4 = MakeTag("mkp4");
constexpr uint32_t kTagDvdPhysical = MakeTag("dpfi");
constexpr uint32_t kTagDvdPreRecorded = MakeTag("dpri");
constexpr uint32_t kTagFlag = MakeTag("flag");
constexpr uint32_t kTagFile = MakeTag("file");
constexpr uint32_t kTagDir = MakeTag("dir\0");
constexpr uint32_t kTagHash = MakeTag("hash");
constexpr uint32_t kTagMd5 = MakeTag("md5\0");  // read only
constexpr uint32_t kTagComment = MakeTag("comm");
constexpr uint32_t kTagVideoCodec = MakeTag("vico");
constexpr uint32_t kTagVideoCodec2 = MakeTag("vic2");
constexpr uint32_t kTagMp3Tag = MakeTag("mp3t");
constexpr uint32_t kTagOrderIndex = MakeTag("oidx");
constexpr uint32_t kTagExif = MakeTag("exif");

// "cata" record. Offsets of the string slots are relative to the string
// area, which starts right behind the record.
constexpr uint32_t kCatalogRecordSize = 100;
constexpr uint32_t kCatalogRecordSizeV1 = 88;  // minor version 1: no disk type, no tag
namespace catalog {
constexpr uint32_t kTime = 0;          // SYSTEMTIME, 16 bytes
constexpr uint32_t kDiskAvail = 16;    // u64 high-first
constexpr uint32_t kDiskTotal = 24;    // u64 high-first
constexpr uint32_t kDiskFree = 32;     // u64 high-first
constexpr uint32_t kId = 40;
constexpr uint32_t kCategoryId = 44;
constexpr uint32_t kNextItemId = 48;
constexpr uint32_t kSerial = 52;
constexpr uint32_t kNameSlot = 56;     // {offset, length}
constexpr uint32_t kRootSlot = 64;
constexpr uint32_t kVolumeSlot = 72;
constexpr uint32_t kCommentSlot = 80;
constexpr uint32_t kDiskType = 88;
constexpr uint32_t kTagSlot = 92;
}  // namespace catalog
constexpr uint32_t kCatalogPropertyMask = 0x3FF;

// Item record, the own data of "file" and "dir". The name offset is relative
// to byte 56; 4 marks the current record with its property word.
constexpr uint32_t kItemRecordSize = 60;
constexpr uint32_t kItemRecordSizeV1 = 56;
constexpr uint32_t kItemNameBase = 56;
constexpr uint32_t kItemNameOffsetV2 = 4;
namespace item {
constexpr uint32_t kId = 0;
constexpr uint32_t kKind = 4;
constexpr uint32_t kNameOffset = 8;
constexpr uint32_t kNameLength = 12;  // padded to 4
constexpr uint32_t kCreateTime = 16;  // FILETIME, low half first
constexpr uint32_t kUpdateTime = 24;
constexpr uint32_t kAccessTime = 32;
constexpr uint32_t kParentId = 40;
constexpr uint32_t kSize = 44;        // u64 high-first
constexpr uint32_t kAttributes = 52;
constexpr uint32_t kProperties = 56;
}  // namespace item
constexpr uint32_t kItemPropertyMask = 0x3F;
// Digest-present bits of old property words: 0x40 MD5 to 0x400 SHA2-512.
constexpr uint32_t kLegacyDigestBits = 0x7C0;

// "mkp5": option bits, filter type, six u16 thumbnail numbers, the slot
// count and the slots; the string area behind the slots.
namespace preset {
constexpr uint32_t kBits = 0;
constexpr uint32_t kFilterType = 4;
constexpr uint32_t kThumbWidth = 8;
constexpr uint32_t kThumbHeight = 10;
constexpr uint32_t kThumbCount = 12;
constexpr uint32_t kThumbInterval = 14;
constexpr uint32_t kThumbMinWidth = 16;
constexpr uint32_t kThumbMinHeight = 18;
constexpr uint32_t kSlotCount = 20;
constexpr uint32_t kSlots = 24;
constexpr uint32_t kStrings = 6;
constexpr uint32_t kHeadSize = kSlots + 8 * kStrings;  // 72
constexpr uint32_t kOptionBits = 21;
}  // namespace preset
// Smallest own data of each preset form.
constexpr uint32_t kPresetMinSize = 24;   // mkp5
constexpr uint32_t kPreset4MinSize = 20;
constexpr uint32_t kPreset3MinSize = 48;
constexpr uint32_t kPreset2MinSize = 40;
constexpr uint32_t kPreset1MinSize = 24;  // mkps

constexpr uint32_t kDvdPhysicalSize = 32;
constexpr uint32_t kDvdPreRecordedSize = 33;
constexpr uint32_t kDvdPreRecordedStored = 36;
constexpr uint32_t kFlagSize = 8;
constexpr uint32_t kFlagOrdered = 1;

// "hash": u32 type, u32 text length, the hexadecimal text.
constexpr uint32_t kHashHeadSize = 8;
enum class HashType : uint32_t { Md5 = 0, Crc32 = 1, Sha1 = 2, Sha256 = 3, Sha512 = 4 };
constexpr uint32_t kHashTypes = 5;
constexpr uint32_t kMd5TextSize = 32;  // "md5"

// "comm" and "vico": u32 offset (relative to byte 8), u32 length, the text.
constexpr uint32_t kStringHeadSize = 8;
constexpr uint32_t kVideoCodec2HeadSize = 32;  // four slots
constexpr uint32_t kMp3TagHeadSize = 64;
namespace mp3 {
constexpr uint32_t kTitleSlot = 0;
constexpr uint32_t kArtistSlot = 8;
constexpr uint32_t kAlbumSlot = 16;
constexpr uint32_t kChannels = 24;
constexpr uint32_t kBitRate = 28;
constexpr uint32_t kSampleRate = 32;
constexpr uint32_t kLength = 36;
constexpr uint32_t kYear = 40;
constexpr uint32_t kCommentSlot = 44;
constexpr uint32_t kGenreSlot = 52;
constexpr uint32_t kTrackNo = 60;
}  // namespace mp3

// "exif": "1000", the entry count, 16-byte entries, the text area.
constexpr char kExifMark[4] = {'1', '0', '0', '0'};
constexpr uint32_t kExifHeadSize = 8;
constexpr uint32_t kExifEntrySize = 16;
constexpr uint32_t kExifInlineText = 8;
constexpr uint32_t kExifMaxText = 65535;

constexpr uint32_t kPasswordSize = 64;

// Chunk sizes are u32: a total of this much or more cannot be stored.
constexpr uint64_t kMaxChunkTotal = 0xFFFFFFFFull;
// Nested chunks the reader follows. Folder trees of real volumes stay far
// below it; a crafted file cannot make the model deeper than this.
constexpr size_t kMaxChunkDepth = 8192;

// The four tag bytes as text, unprintable bytes as "?" (for lines and dumps).
std::string TagText(uint32_t tag);

// What the kFileHeaderSize bytes that open a file make of it.
enum class FileHeaderKind {
  kReadable,  // the magic, the mark, a known encoding and a version read here
  kOlder,     // the magic and a version older than any read here
  kOther,     // not a document of any version this program knows
};
FileHeaderKind ClassifyFileHeader(const uint8_t* bytes);
// A pair of ASCII digits as the version counts them, without checking them.
int VersionPair(const uint8_t* pair);

// True when `tag` is `expected`; a tag of three letters ("dir", "md5")
// matches whatever the fourth byte holds.
constexpr bool TagMatches(uint32_t expected, uint32_t tag) {
  return tag == expected || ((expected >> 24) == 0 && (tag & 0x00FFFFFFu) == expected);
}

// The kChunkHeaderSize bytes that open every chunk.
struct ChunkHeader {
  uint32_t tag = 0;
  uint32_t total = 0;       // the whole chunk: header, own data, children
  uint32_t headerSize = 0;  // kChunkHeaderSize in every sound chunk
  uint32_t ownEnd = 0;      // the end of the own data, from the chunk's start
};
ChunkHeader DecodeChunkHeader(const uint8_t* bytes);
// The header size is the header's, and the own data ends behind the header
// and within the total.
bool ChunkSizesSound(const ChunkHeader& header);

// The leading chunks, "pass" and "thmb" right behind the file header, are
// stored as they are in both forms of the document file.
enum class LeadingChunk { kBody, kPassword, kThumbs, kBroken };
// What the chunk header `bytes` at `offset` of a document of `size` bytes
// opens: a leading chunk that fits the document (its header in `out`), the
// body (any other tag), or a broken leading chunk, whose total is less than
// a header or runs past the end.
LeadingChunk ClassifyLeadingChunk(const uint8_t* bytes, uint64_t offset, uint64_t size, ChunkHeader* out);

enum class LeadingWalkEnd { kBody, kBroken, kStopped };
// Walks the leading chunks of a document of `size` bytes from the end of
// its file header. `readHeader` reads the kChunkHeaderSize bytes at an
// offset (false when it cannot); `onChunk` is given each leading chunk with
// the offset of its header, and returns false to stop the walk. Ends with
// kBody at the first other tag or where less than a header is left
// (`*bodyOffset` is then where the body starts), kBroken at a header that
// cannot be read or a broken chunk, kStopped when `onChunk` stopped it.
LeadingWalkEnd WalkLeadingChunks(
    uint64_t size, const std::function<bool(uint64_t offset, uint8_t* header)>& readHeader,
    const std::function<bool(LeadingChunk kind, uint64_t offset, const ChunkHeader& header)>& onChunk,
    uint64_t* bodyOffset);

}  // namespace hdx::layout
