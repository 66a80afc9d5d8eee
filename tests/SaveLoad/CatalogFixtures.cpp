/*
 * Builds the shared material for the catalog file tests: a model document and, apart from it, the
 * bytes that document is expected to become, assembled chunk by chunk with Bytes and Chunk().
 * MakeGoldenDocument() and the byte builders below it mirror each other field for field, and
 * GoldenBytes() joins the byte builders in file order, so a change on one side has to be made on
 * the other. FakeThumbs and FaultyOutput let tests control thumbnail writes and output failures,
 * FaultyOutput by wrapping a MemoryCatalogOutput and counting calls. WriteToBytes() and
 * ReadFromBytes() run the writer and reader over memory, and HexDiff() renders a mismatch.
 */
#include "CatalogFixtures.h"

#include <cstdio>

#include "Catalog/CatalogExtension.h"
#include "CatalogBytes.h"
#include "SaveLoad/ReadCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/dict/fqx_exif_rational.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "libfqx/io/fqx_stream.h"

namespace hdxtest {

using namespace hdx;

// Writes only the first size - shortBy bytes of the store while ThumbStoreLength() still reports
// the full size, so shortBy = 2 on the 7-byte golden store writes 5 bytes; true only when the
// stream takes all of them.
bool FakeThumbs::WriteThumbStore(fqx::FqxXOutputStream* out) {
  const uint32_t n = static_cast<uint32_t>(m_store.size() - shortBy);
  return out->Write(m_store.data(), n) == n;
}

// Append and Overwrite share one call counter. Calls before the chosen one pass through to
// m_inner; the chosen call and every call after it return here without reaching m_inner, so
// Bytes() holds only data from earlier calls. With failAt 0 nothing ever fails, since m_calls is
// at least 1.
bool FaultyOutput::Fails(size_t count, WriteResult* result) {
  ++m_calls;
  if (m_failed) {
    ++m_afterFailure;
    *result = {0, true};
    return true;
  }
  if (m_calls != m_failAt) return false;
  m_failed = true;
  *result = m_short ? WriteResult{count ? count - 1 : 0, false} : WriteResult{0, true};
  return true;
}

WriteResult FaultyOutput::Append(const void* data, size_t count) {
  WriteResult r;
  if (Fails(count, &r)) return r;
  return m_inner.Append(data, count);
}

WriteResult FaultyOutput::Overwrite(uint64_t offset, const void* data, size_t count) {
  WriteResult r;
  if (Fails(count, &r)) return r;
  return m_inner.Overwrite(offset, data, count);
}

namespace {

constexpr char kMd5[] = "d47674ac2c7e54972b55dccb0338e717";
constexpr char kCrc[] = "2639f4cb";
constexpr char kSha1[] = "00112233445566778899aabbccddeeff00112233";
constexpr char kSha256[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr char kSha512[] =
    "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210"
    "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";
// Each time has distinct high and low halves, so a swapped half shows up as a wrong value; the
// item records store them low half first.
constexpr uint64_t kCreate = 0x01D9000011112222ull;
constexpr uint64_t kUpdate = 0x01D9000033334444ull;
constexpr uint64_t kAccess = 0x01D9000055556666ull;
constexpr uint64_t kDirUpdate = 0x01D9000077778888ull;
// Needs 33 bits, so code that kept only the low 32 bits would see 2; used for a's size and the
// catalog's total disk size.
constexpr uint64_t kBigSize = 0x100000002ull;  // 4 GiB + 2

std::wstring W(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

FqxValue BytesValue(const std::string& s) {
  FqxValue v;
  v.SetBytes(s.data(), static_cast<unsigned>(s.size()));
  return v;
}

}  // namespace

// Model counterpart of GoldenBytes(): each field set here has a hand-written byte counterpart in
// the builders below.
GoldenDocument MakeGoldenDocument() {
  GoldenDocument g;
  g.thumbs.m_store = Bytes().U32(3).Raw("JPG");
  g.doc = std::make_unique<HDXDoc>();
  HDXDoc& doc = *g.doc;
  doc.m_passwordDigest = W(kMd5);

  CatalogCategoryPtr cat = MakeCategory(1);
  cat->m_name = L"Cat";
  CatalogCategoryPtr sub = MakeCategory(2);
  sub->m_name = L"Sub";
  cat->AddChild(sub);
  doc.m_rootCategory->AddChild(cat);

  CatalogPtr c = doc.CreateCatalog();
  c->m_id = 3;
  c->m_categoryId = 1;
  c->m_name = L"Disc";
  c->m_volumeName = L"VOL";
  c->m_tag = L"a b";
  // SYSTEMTIME order: year, month, day of week, day, hour, minute, second, millisecond; the
  // listing shows 2024/01/02 03:04:05.006 (day 2).
  c->m_time = {2024, 1, 2, 2, 3, 4, 5, 6};
  c->m_diskAvail = 1;
  c->m_diskTotal = kBigSize;
  c->m_diskFree = 5;
  c->m_volumeSerial = 0x1234ABCD;
  c->m_diskType = DISK_TYPE_DISC;
  c->m_properties = 0x3FF;

  MakeCatalogPreset p;
  // Clears every listed flag so the written bit word holds only the three set below: bits 2, 7 and
  // 19 give 0x4 + 0x80 + 0x80000 = 0x80084.
  for (int32_t MakeCatalogPreset::*field :
       {&MakeCatalogPreset::EnableBrowseArchive, &MakeCatalogPreset::HashCRC32, &MakeCatalogPreset::HashSHA1,
        &MakeCatalogPreset::HashSHA2_256, &MakeCatalogPreset::HashSHA2_512, &MakeCatalogPreset::AutoSave,
        &MakeCatalogPreset::ThumbImage, &MakeCatalogPreset::ThumbVideo, &MakeCatalogPreset::OptionVideoCodec,
        &MakeCatalogPreset::OptionMp3Tag, &MakeCatalogPreset::OptionOrderIndex, &MakeCatalogPreset::ThumbRebuild,
        &MakeCatalogPreset::ArchiveOptionHash, &MakeCatalogPreset::ArchiveOptionThumb,
        &MakeCatalogPreset::ArchiveOptionVideoCodec, &MakeCatalogPreset::ArchiveOptionMp3Tag,
        &MakeCatalogPreset::OptionDvdInfo, &MakeCatalogPreset::ArchiveOptionExif})
    p.*field = 0;
  p.HashMD5 = 1;     // bit 2
  p.AutoEject = 1;   // bit 7
  p.OptionExif = 1;  // bit 19
  p.FilterType = 2;
  p.ThumbWidth = 160;
  p.ThumbHeight = 120;
  p.ThumbCount = 3;
  p.ThumbInterval = 10;
  p.ThumbMinWidth = 32;
  p.ThumbMinHeight = 24;
  // The bytes store this single entry quoted with a trailing comma, as the 8-character string
  // "*.jpg",.
  p.InputFilter = {L"*.jpg"};
  p.ThumbImageExts = L"jpg";
  p.ThumbVideoExts = L"";
  p.OptionVideoCodecExts = L"";
  p.OptionMp3TagExts = L"mp3";
  c->AddExtension(std::make_shared<CatalogExtensionMakeCatalogPreset>(p));
  auto physical = std::make_shared<CatalogExtensionDvdPhysicalFormatInfo>();
  for (int i = 0; i < 32; ++i) physical->m_block[i] = static_cast<uint8_t>(i);
  c->AddExtension(physical);
  auto preRecorded = std::make_shared<CatalogExtensionDvdPreRecordedInfoInLeadIn>();
  // dpfi takes its 32 bytes as they are; these 33 bytes need 3 zero bytes to reach a multiple of
  // 4, which Catalog() writes explicitly.
  for (int i = 0; i < 33; ++i) preRecorded->m_block[i] = static_cast<uint8_t>(0x40 + i);
  c->AddExtension(preRecorded);

  CatalogFolder& root = *c->m_root;
  // Root and Sub are both marked ordered, and the expected bytes of each carry a flag chunk
  // holding 1.
  root.m_state |= ITEM_STATE_ORDERED;

  auto a = std::make_shared<CatalogItem>();
  a->SetName(L"a.jpg");
  a->m_createTime = kCreate;
  a->m_updateTime = kUpdate;
  a->m_accessTime = kAccess;
  a->m_size = kBigSize;
  a->m_attributes = 0x20;
  a->m_orderIndex = 7;
  a->SetMd5(W(kMd5));
  a->SetCrc32(W(kCrc));
  a->SetSha1(W(kSha1));
  a->SetSha256(W(kSha256));
  a->SetSha512(W(kSha512));
  a->SetComment(L"Hi");
  a->m_properties |= ITEM_PROP_COMMENT;
  auto thumb = std::make_shared<CatalogExtensionThumb>();
  thumb->AddThumb(0);
  a->AddExtension(thumb);
  auto codec = std::make_shared<CatalogExtensionVideoCodec>();
  codec->SetText(L"H.264");
  a->AddExtension(codec);
  auto codec2 = std::make_shared<CatalogExtensionVideoCodec2>();
  codec2->m_container = L"MP4";
  codec2->m_video = {L"v1", L"v2"};
  codec2->m_audio = {L"a"};
  a->AddExtension(codec2);
  auto mp3 = std::make_shared<CatalogExtensionMp3Tag>();
  mp3->SetTrack(L"T");
  mp3->SetAlbum(L"Al");
  mp3->SetGenre(L"Pop");
  mp3->Channels = 2;
  mp3->BitRate = 320;
  mp3->SampleRate = 44100;
  mp3->Length = 180;
  mp3->Year = 2001;
  mp3->TrackNo = 5;
  a->AddExtension(mp3);
  auto exif = std::make_shared<CatalogExtensionExif>();
  exif->m_dict.Set("CameraMake", BytesValue("ACMECorp!"));
  FqxValue orientation;
  orientation.SetInt32(6);
  exif->m_dict.Set("Orientation", orientation);
  exif->m_dict.Set("Software", BytesValue("12345678"));
  FqxValue resolution;
  ExifRational{0, 72, 1}.StoreIn(resolution);
  exif->m_dict.Set("XResolution", resolution);
  a->AddExtension(exif);
  // The ids given here are the stored item ids: a is 1, Sub 2 and b 3, which is why the next item
  // id is set to 4.
  root.AddChild(a, 1);

  auto dir = std::make_shared<CatalogFolder>();
  dir->SetName(L"Sub");
  // Only these properties and the comment below are set, so the bytes hold 0 for the create and
  // access times and 0x21 as the property word.
  dir->m_properties = ITEM_PROP_NAME | ITEM_PROP_UPDATE_TIME;
  dir->m_updateTime = kDirUpdate;
  dir->m_attributes = 0x10;  // not stored: its bit is clear
  dir->m_orderIndex = 8;
  dir->m_state |= ITEM_STATE_ORDERED;
  dir->SetCrc32(L"0badf00d");
  dir->SetComment(L"D");
  dir->m_properties |= ITEM_PROP_COMMENT;
  root.AddChild(dir, 2);
  auto b = std::make_shared<CatalogItem>();
  b->SetName(L"b");
  // b keeps every default, yet DirSub() expects parent id 2 and an oidx chunk of 0 under its file
  // chunk.
  dir->AddChild(b, 3);
  c->m_nextItemId = 4;

  doc.m_catalogs.push_back(c);
  return g;
}

namespace {

// Own data is the type, the character count, then the hex text with no terminator; MD5 gives 16 +
// 8 + 32 = 56 bytes in total.
std::string Hash(uint32_t type, const char* hex) {
  return Chunk("hash", Bytes().U32(type).U32(static_cast<uint32_t>(std::char_traits<char>::length(hex))).Raw(hex));
}

std::string Header() { return FileHeader("0104", 4); }

std::string Password() { return Chunk("pass", Bytes().Utf16(u"d47674ac2c7e54972b55dccb0338e717")); }

std::string Thumbs() { return Chunk("thmb", Bytes().U32(3).Raw("JPG")); }

// Sub's chunk nests inside Cat's and names parent 1; each own data is id, parent and the UTF-16
// name with its terminator.
std::string Categories() {
  return Chunk("cate", Bytes().U32(1).U32(0).Utf16(u"Cat").U16(0),  // 8 bytes of name: no fill
               Chunk("cate", Bytes().U32(2).U32(1).Utf16(u"Sub").U16(0)));
}

// 60 bytes of fixed fields plus the 12-byte name give own 72; the children follow in the order the
// listing shows.
std::string FileA() {
  Bytes record;
  record.U32(1)                   // item id
      .U32(0)                     // kind: file
      .U32(4)                     // name offset: a version-2 record
      .U32(12)                    // "a.jpg" + terminator = 12 bytes
      .U64(kCreate)               // FILETIMEs, low half first
      .U64(kUpdate)
      .U64(kAccess)
      .U32(0)                     // parent: the root
      .U64HighFirst(kBigSize)     // 01 00 00 00 02 00 00 00
      .U32(0x20)                  // attributes
      .U32(0x3F)                  // property word
      .Utf16(u"a.jpg").U16(0);
  std::string children;
  children += Hash(0, kMd5);
  children += Hash(1, kCrc);
  children += Hash(2, kSha1);
  children += Hash(3, kSha256);
  children += Hash(4, kSha512);
  // Text chunks give a byte offset and byte length into their string area, the length counting the
  // terminator: "Hi" is 6 bytes, padded to 8.
  children += Chunk("comm", Bytes().U32(0).U32(6).Utf16(u"Hi").U16(0).Pad4());
  children += Chunk("thmb", Bytes().U32(1).U32(0));
  children += Chunk("vico", Bytes().U32(0).U32(12).Utf16(u"H.264").U16(0));
  // The video list {v1, v2} is joined by a newline into one string; offsets run 0, 8, 20, 24 as
  // each string's bytes add up, and the empty extra string has length 0 and no terminator.
  children += Chunk("vic2", Bytes()
                                .U32(0).U32(8)    // container "MP4"
                                .U32(8).U32(12)   // video "v1\nv2"
                                .U32(20).U32(4)   // audio "a"
                                .U32(24).U32(0)   // extra: empty
                                .Utf16(u"MP4").U16(0)
                                .Utf16(u"v1\nv2").U16(0)
                                .Utf16(u"a").U16(0));
  // String pairs sit between the numbers; the strings take 4 + 6 + 8 = 18 bytes, padded to 20, for
  // a total of 16 + 64 + 20 = 100.
  children += Chunk("mp3t", Bytes()
                                .U32(0).U32(4)    // title "T"
                                .U32(4).U32(0)    // artist: empty
                                .U32(4).U32(6)    // album "Al"
                                .U32(2)           // channels
                                .U32(320)         // bit rate
                                .U32(44100)       // sample rate
                                .U32(180)         // length
                                .U32(2001)        // year
                                .U32(10).U32(0)   // comment: empty
                                .U32(10).U32(8)   // genre "Pop"
                                .U32(5)           // track number
                                .Utf16(u"T").U16(0)
                                .Utf16(u"Al").U16(0)
                                .Utf16(u"Pop").U16(0)
                                .Pad4());
  children += Chunk("oidx", Bytes().U32(7));
  // An 8-byte head, then 16-byte entries of tag, type, count and an 8-byte value field;
  // CameraMake's 9 bytes do not fit that field and go after the entries, while Software's 8 fit
  // inline. 81 bytes pad to 84, total 100.
  children += Chunk("exif", Bytes()
                                .Raw("1000").U32(4)
                                .U32(1).U16(1).U16(9).U32(72).U32(0)       // CameraMake, 9 bytes at 8 + 16 * 4
                                .U32(10).U16(6).U16(1).U32(6).U32(0)       // Orientation
                                .U32(4).U16(1).U16(8).Raw("12345678")      // Software, 8 bytes inline
                                .U32(24).U16(12).U16(1).U32(72).U32(1)     // XResolution 72/1
                                .Raw("ACMECorp!").Pad4());
  return Chunk("file", record, children);
}

// Sub's nested file chunk comes before Sub's own hash, comm, oidx and flag chunks.
std::string DirSub() {
  Bytes record;
  record.U32(2).U32(1).U32(4).U32(8)
      .U64(0).U64(kDirUpdate).U64(0)  // only the update time's bit is set
      .U32(0)
      .U64HighFirst(0)
      .U32(0)
      .U32(0x21)
      .Utf16(u"Sub").U16(0);
  Bytes b;
  // b: id 3, file kind, parent 2, all times and size 0, property word 0x3F and a 4-byte name, so
  // 60 + 4 gives own 64.
  b.U32(3).U32(0).U32(4).U32(4).U64(0).U64(0).U64(0).U32(2).U64HighFirst(0).U32(0).U32(0x3F).Utf16(u"b").U16(0);
  std::string children = Chunk("file", b, Chunk("oidx", Bytes().U32(0)));
  children += Hash(1, "0badf00d");
  children += Chunk("comm", Bytes().U32(0).U32(4).Utf16(u"D").U16(0));
  children += Chunk("oidx", Bytes().U32(8));
  children += Chunk("flag", Bytes().U32(1).U32(0));
  return Chunk("dir", record, children);
}

// Fixed fields take 100 bytes (16 time, 24 disk sizes, 16 ids and serial, 32 string pairs, 12 disk
// type and tag pair); the three strings add 26, padded to 128.
std::string Catalog() {
  Bytes record;
  for (uint16_t v : {2024, 1, 2, 2, 3, 4, 5, 6}) record.U16(v);  // SYSTEMTIME
  // An empty string here is offset 0 and length 0, while the mkp5 strings below keep the running
  // offset for empty ones.
  record.U64HighFirst(1).U64HighFirst(kBigSize).U64HighFirst(5)
      .U32(3)                 // catalog id
      .U32(1)                 // category id
      .U32(4)                 // next item id
      .U32(0x1234ABCD)        // serial
      .U32(0).U32(10)         // name "Disc"
      .U32(0).U32(0)          // root path: empty
      .U32(10).U32(8)         // volume label "VOL"
      .U32(0).U32(0)          // comment: empty
      .U32(1)                 // disk type DISC
      .U32(18).U32(8)         // tag "a b"
      .Utf16(u"Disc").U16(0).Utf16(u"VOL").U16(0).Utf16(u"a b").U16(0).Pad4();
  std::string children;
  children += Chunk("prop", Bytes().U32(0x3FF));
  Bytes preset;
  // Bit word, filter type, six u16 thumbnail settings, the string count 6 and six offset/length
  // pairs; the 34 bytes of strings pad to 36, for a total of 124.
  preset.U32(0x80084).U32(2).U16(160).U16(120).U16(3).U16(10).U16(32).U16(24).U32(6)
      .U32(0).U32(18)   // InputFilter "\"*.jpg\"," (8 characters)
      .U32(18).U32(0)   // ExcludeFilter: empty, offset still counts on
      .U32(18).U32(8)   // ThumbImageExts "jpg"
      .U32(26).U32(0)
      .U32(26).U32(0)
      .U32(26).U32(8)   // OptionMp3TagExts "mp3"
      .Utf16(u"\"*.jpg\",").U16(0).Utf16(u"jpg").U16(0).Utf16(u"mp3").U16(0).Pad4();
  children += Chunk("mkp5", preset);
  Bytes physical;
  for (int i = 0; i < 32; ++i) physical.U8(static_cast<uint8_t>(i));
  children += Chunk("dpfi", physical);
  Bytes preRecorded;
  for (int i = 0; i < 33; ++i) preRecorded.U8(static_cast<uint8_t>(0x40 + i));
  children += Chunk("dpri", preRecorded.Zeros(3));
  children += Chunk("flag", Bytes().U32(1).U32(0));
  children += FileA();
  children += DirSub();
  return Chunk("cata", record, children);
}

}  // namespace

// Every 50th item opens a new folder, so a folder exists before the first item needs it; item 120
// lands in DCIM_2 with size 120 * 7919 = 950280. Ids come from NewItemId() in creation order, each
// folder taking its id before its items.
std::unique_ptr<HDXDoc> ManyItemsDocument(int items) {
  auto doc = std::make_unique<HDXDoc>();
  hdx::CatalogPtr c = doc->CreateCatalog();
  c->m_id = 1;
  c->m_name = L"Volume";
  std::shared_ptr<hdx::CatalogFolder> folder;
  for (int n = 0; n < items; ++n) {
    if (n % 50 == 0) {
      folder = std::make_shared<hdx::CatalogFolder>();
      folder->SetName(L"DCIM_" + std::to_wstring(n / 50));
      c->m_root->AddChild(folder, c->NewItemId());
    }
    auto item = std::make_shared<hdx::CatalogItem>();
    item->SetName(L"IMG_" + std::to_wstring(n) + L".jpg");
    item->m_size = static_cast<uint64_t>(n) * 7919 % 20000000;
    item->m_updateTime = 133000000000000000ull + static_cast<uint64_t>(n) * 104729;
    folder->AddChild(item, c->NewItemId());
  }
  doc->m_catalogs.push_back(c);
  return doc;
}

std::string GoldenBytes() { return Header() + Password() + Thumbs() + Categories() + Catalog(); }

std::vector<size_t> GoldenTopLevelEnds() {
  std::vector<size_t> ends;
  size_t at = Header().size();
  ends.push_back(at);
  // Each part is rebuilt and its size added, giving 16, 96, 119, 183 and 1747 for the golden file.
  for (const std::string& part : {Password(), Thumbs(), Categories(), Catalog()}) ends.push_back(at += part.size());
  return ends;
}

// The bytes come back whatever the status, so a failed write yields its partial output; status is
// filled only when a pointer is given.
std::string WriteToBytes(const HDXDoc& doc, ThumbChunkSource* thumbs, CatalogFileStatus* status) {
  MemoryCatalogOutput out;
  CatalogWriter writer(doc, out);
  writer.SetThumbSource(thumbs);
  const CatalogFileStatus s = writer.Write();
  if (status) *status = s;
  return out.Bytes();
}

CatalogFileStatus ReadFromBytes(HDXDoc& doc, const std::string& bytes, ThumbChunkSink* sink) {
  fqx::FqxMemoryInputStream in(bytes);
  CatalogReader reader(doc, &in);
  reader.SetThumbSink(sink);
  return reader.Read();
}

std::string HexDiff(const std::string& expected, const std::string& actual) {
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  if (i == expected.size() && i == actual.size()) return "equal";
  std::string out = "sizes " + std::to_string(expected.size()) + " / " + std::to_string(actual.size()) +
                    ", first difference at " + std::to_string(i) + "\n";
  auto dump = [&](const char* name, const std::string& s) {
    out += name;
    // Shows up to 16 bytes before the difference and up to 32 from it, so i = 40 shows bytes 24 to
    // 71; byte i is marked with '[', and a string that ends at i gets no mark.
    const size_t from = i > 16 ? i - 16 : 0;
    for (size_t k = from; k < s.size() && k < i + 32; ++k) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<uint8_t>(s[k]));
      out += (k == i ? "[" : " ") + std::string(hex);
    }
    out += "\n";
  };
  dump("expected:", expected);
  dump("actual:  ", actual);
  return out;
}

}  // namespace hdxtest
