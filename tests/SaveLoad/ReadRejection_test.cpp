// Damaged and hostile files: each fault gives its line, and the document
// keeps nothing of a file that failed.
#include <gtest/gtest.h>

#include "CatalogBytes.h"
#include "CatalogFixtures.h"
#include "SaveLoad/ReadCatalog.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "support/log_capture.h"
#include "support/memory_stream.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// A good catalog first, so a failure has something to take back out.
std::string Doc(const std::string& catalogChildren, const std::string& header = FileHeader()) {
  // Header, one category, a good catalog "Good", then catalog "C" holding the chunks under test;
  // the rejection test expects all of it gone after a fault, so a failure must take back what was
  // read before it.
  return header + Chunk("cate", Bytes().U32(1).U32(0).Utf16(u"K").U16(0)) + Chunk("cata", CatalogRecordBytes(1, u"Good")) +
         Chunk("cata", CatalogRecordBytes(2, u"C"), catalogChildren);
}
// Puts `chunk` inside a file item, or with InDir a dir item, of catalog "C".
std::string InFile(const std::string& chunk) { return Doc(Chunk("file", ItemRecordBytes(0, u"f"), chunk)); }
std::string InDir(const std::string& chunk) { return Doc(Chunk("dir", ItemRecordBytes(1, u"d"), chunk)); }
// A lone catalog chunk, so its record is the first thing checked after the header.
std::string Catalog(const std::string& own) { return FileHeader() + Chunk("cata", own); }

// Both helpers take the bytes by value, so patching leaves the shared golden copy intact for the
// next case.
std::string WithByte(std::string b, size_t at, char v) {
  b[at] = v;
  return b;
}
std::string WithU32(std::string b, size_t at, uint32_t v) {
  PokeU32(b, at, v);
  return b;
}
// The catalog record with a u32 changed.
std::string RecordWith(size_t at, uint32_t v, const std::u16string& name = u"Name") {
  // Built with a name and the tag "t" so those lengths are nonzero before the word at `at` is
  // replaced; the table's labels tie offsets to fields, such as 88 for disk type and 96 for the
  // tag length.
  return WithU32(CatalogRecordBytes(1, name, 0, u"t"), at, v);
}

// `levels` "dir" chunks, each inside the one before, around `inner`;
// assembled in one pass, as nesting them one by one would copy the
// file once per level.
std::string NestedDirs(int levels, const std::string& inner) {
  const std::string record = ItemRecordBytes(1, u"d");
  // Every level carries the same 16-byte header and record, so one step is 16 + record.size().
  const uint32_t step = static_cast<uint32_t>(16 + record.size());
  std::string out;
  // Counting down writes the outermost header first: after "dir\0" come the total, the header size
  // 16 and the own end; the total is levels * step + inner.size(), one step less per level down to
  // step + inner.size(), and own data always ends at step, so each next header starts the parent's
  // children.
  for (int level = levels; level > 0; --level)
    out += Bytes().Raw(std::string("dir\0", 4)).U32(step * level + static_cast<uint32_t>(inner.size()))
               .U32(16).U32(step).Raw(record).str();
  return out + inner;
}

// A damaged file and the exact line its read must report.
struct Rejection {
  const char* name;
  std::string file;
  const wchar_t* line;
};

std::vector<Rejection> Rejections() {
  const std::string golden = GoldenBytes();
  // Offset of the first catalog chunk, whose header words at +4 (total), +8 (header size) and +12
  // (own end) the chunk-header cases patch.
  const size_t cata = ListChunks(golden)[4].offset;  // after pass, thmb and two categories
  // 8192 nested dirs, which the reader must refuse as too deep instead of following.
  const std::string deep = NestedDirs(8192, Chunk("file", ItemRecordBytes(0, u"x")));
  // One exif entry ending in the 5 bytes "short"; its case expects the text offset to be rejected.
  const std::string exifEntry = Bytes().Raw("1000").U32(1).U32(1).U16(1).U16(20).U32(24).U32(0).Raw("short");
  // Header faults patch golden at the magic (0), major (5) and minor (7) digits, the zcmp mark (8)
  // or the encoding (12), or cut it to 10 bytes; the rest build a file around one bad chunk, many
  // with a length past its area, text of zero bytes only, or a count or length made to wrap at 4
  // GiB.
  return {
      {"wrong magic", WithByte(golden, 0, 'H'), L"Illegal catalog data format."},
      {"no zcmp", WithByte(golden, 8, 'Z'), L"Illegal catalog data format."},
      {"minor 5", WithByte(golden, 7, '5'), L"Illegal catalog data format."},
      {"minor 0", WithByte(golden, 7, '0'), L"Illegal catalog data format."},
      {"major 2", WithByte(golden, 5, '2'), L"Illegal catalog data format."},
      {"encoding 2", WithByte(golden, 12, 2), L"Illegal catalog data format."},
      {"ten bytes", golden.substr(0, 10), L"Illegal catalog data format."},
      {"header size 20", WithU32(golden, cata + 8, 20), L"Illegal chunk header. (Invalid header size)"},
      {"total below the header", WithU32(golden, cata + 4, 15), L"Illegal chunk header. (Invalid chunk size)"},
      {"own data past the total", WithU32(golden, cata + 12, PeekU32(golden, cata + 4) + 4),
       L"Illegal chunk header. (Invalid chunk size)"},
      {"own end below the header", WithU32(golden, cata + 12, 8), L"Illegal chunk header. (Invalid chunk size)"},
      {"child past its parent", InFile(WithU32(Chunk("oidx", Bytes().U32(1)), 4, 40)),
       L"Illegal chunk header. (Invalid chunk size)"},
      {"top-level chunk past the end", golden.substr(0, golden.size() - 1), L"Catalog data is cut short."},
      {"stray bytes after the last chunk", golden + "abcde", L"Catalog data is cut short."},
      {"category of 4 bytes", FileHeader() + Chunk("cate", Bytes().U32(1)), L"Illegal category chunk."},
      {"catalog record of 99 bytes", Catalog(std::string(99, '\0')), L"Illegal file chunk. (illegal size)"},
      {"88-byte record of 01.01 cut", FileHeader("0101") + Chunk("cata", std::string(87, '\0')),
       L"Illegal file chunk. (illegal size)"},
      {"disk type 4", Catalog(RecordWith(88, 4)), L"Illegal file chunk. (illegal disk type)"},
      {"tag past the area", Catalog(RecordWith(96, 100)), L"Illegal file chunk. (illegal tag len)"},
      {"tag of zero bytes only", Catalog(WithU32(WithU32(CatalogRecordBytes(1, u"", 0, u"t"), 92, 2), 96, 2)),
       L"Illegal file chunk. (illegal tag value)"},
      {"name past the area", Catalog(RecordWith(60, 200)), L"Illegal file chunk. (illegal name length)"},
      {"name slot wrapping at 4 GiB", Catalog(RecordWith(56, 0xFFFFFFFF)), L"Illegal file chunk. (illegal name length)"},
      {"name of zero bytes only", Catalog(WithU32(WithU32(CatalogRecordBytes(1), 56, 0), 60, 2) + std::string(4, '\0')),
       L"Illegal file chunk. (illegal name value)"},
      {"root past the area", Catalog(RecordWith(68, 300)), L"Illegal file chunk. (illegal root length)"},
      {"label past the area", Catalog(RecordWith(76, 300)), L"Illegal file chunk. (illegal volume label length)"},
      {"comment past the area", Catalog(RecordWith(84, 300)), L"Illegal file chunk. (illegal comment length)"},
      {"property of 3 bytes", Doc(Chunk("prop", "abc")), L"Illegal catalog property chunk."},
      {"mkp5 of 23 bytes", Doc(Chunk("mkp5", std::string(23, '\0'))), L"Illegal make catalog preset chunk."},
      {"mkp5 slots past the chunk", Doc(Chunk("mkp5", Bytes().Zeros(20).U32(0x20000000).Zeros(48))),
       L"Illegal make catalog preset chunk."},
      {"mkp5 string past the area", Doc(Chunk("mkp5", Bytes().Zeros(20).U32(6).U32(0).U32(40).Zeros(40))),
       L"Load.MakeCatalogPreset5: str[0] is invalid."},
      {"mkp4 string of zeros", Doc(Chunk("mkp4", Bytes().Zeros(16).U32(2).U32(0).U32(0).U32(0).U32(4).Zeros(4))),
       L"Load.MakeCatalogPreset4: str[1] is invalid."},
      {"mkp2 string past the area",
       Doc(Chunk("mkp2", Bytes().Zeros(24).U32(0).U32(8).Zeros(8))), L"Load.MakeCatalogPreset2: 'thumb_image_exts' is invalid."},
      {"dpfi of 31 bytes", Doc(Chunk("dpfi", std::string(31, 'x'))), L"Illegal catalog chunk [DvdPhysicalFormatInfo]."},
      {"dpri of 32 bytes", Doc(Chunk("dpri", std::string(32, 'x'))),
       L"Illegal catalog chunk [DvdPreRecordedInformationInLeadIn]."},
      {"flag of 4 bytes", Doc(Chunk("flag", Bytes().U32(1))), L"Illegal 'flag' chunk."},
      {"file of 55 bytes", Doc(Chunk("file", std::string(55, '\0'))), L"Illegal file chunk."},
      {"file name past the chunk", Doc(Chunk("file", WithU32(ItemRecordBytes(0, u"f"), 12, 8))),
       L"Inavlid file chunk. (Invalid name length)"},
      {"file name of zero bytes only", Doc(Chunk("file", WithU32(ItemRecordBytes(0, u"f"), 60, 0))),
       L"Illegal file chunk. (Invalid name value)"},
      {"file record of 58 bytes", Doc(Chunk("file", Bytes().U32(1).U32(0).U32(4).U32(0).Zeros(42))),
       L"Illegal file chunk (version2)"},
      {"dir of 40 bytes", Doc(Chunk("dir", std::string(40, '\0'))), L"Illegal dir chunk."},
      {"dir name past the chunk", Doc(Chunk("dir", WithU32(ItemRecordBytes(1, u"d"), 12, 12))),
       L"Inavlid dir chunk. (Invalid name length)"},
      {"dir name of zero bytes only", Doc(Chunk("dir", WithU32(ItemRecordBytes(1, u"d"), 60, 0))),
       L"Illegal dir chunk. (Invalid name value)"},
      {"dir record of 57 bytes", Doc(Chunk("dir", Bytes().U32(1).U32(1).U32(4).U32(0).Zeros(41))),
       L"Illegal dir chunk (version2)"},
      {"md5 of 31 bytes", InFile(Chunk("md5", std::string(31, 'a'))), L"Illegal MD5 chunk"},
      {"hash of 7 bytes", InFile(Chunk("hash", std::string(7, '\0'))), L"Illegal hash chunk."},
      {"hash text past the chunk", InFile(Chunk("hash", Bytes().U32(1).U32(9).Raw("0badf00d"))),
       L"Illegal hash chunk. (Invalid hash length)"},
      {"hash length wrapping at 4 GiB", InDir(Chunk("hash", Bytes().U32(1).U32(0xFFFFFFF8).Raw("0badf00d"))),
       L"Illegal hash chunk. (Invalid hash length)"},
      {"comment of 7 bytes", InFile(Chunk("comm", std::string(7, '\0'))), L"Illegal string chunk."},
      {"comment past the chunk", InDir(Chunk("comm", Bytes().U32(2).U32(4).Utf16(u"ab"))),
       L"Illegal string chunk. (Invalid string length)"},
      {"comment of zero bytes only", InFile(Chunk("comm", Bytes().U32(0).U32(4).Zeros(4))),
       L"Illegal string chunk. (Invalid string value)"},
      {"video codec past the chunk", InFile(Chunk("vico", Bytes().U32(0).U32(40).Utf16(u"ab"))),
       L"Illegal string chunk. (Invalid string length)"},
      {"thumb of 3 bytes", InFile(Chunk("thmb", "abc")), L"Illegal FileThumb chunk."},
      {"thumb offsets past the chunk", InFile(Chunk("thmb", Bytes().U32(2).U32(0))),
       L"Illegal FileThumb chunk. (Invalid thumb offsets)"},
      {"thumb count wrapping at 4 GiB", InFile(Chunk("thmb", Bytes().U32(0x40000001).U32(0))),
       L"Illegal FileThumb chunk. (Invalid thumb offsets)"},
      {"vic2 of 31 bytes", InFile(Chunk("vic2", std::string(31, '\0'))),
       L"CLoadCatalogThread.LoadCatalogItemVideoCodec2Chunk: Illegal chunk."},
      {"vic2 audio past the chunk", InFile(Chunk("vic2", Bytes().Zeros(16).U32(0).U32(8).Zeros(8))),
       L"CLoadCatalogThread.LoadCatalogItemVideoCodec2Chunk: Invalid 'audio' value"},
      {"mp3t of 63 bytes", InFile(Chunk("mp3t", std::string(63, '\0'))),
       L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Illegal chunk."},
      {"mp3t genre past the chunk", InFile(Chunk("mp3t", Bytes().Zeros(52).U32(0).U32(2).Zeros(4))),
       L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Invalid 'genre' value"},
      {"mp3t title in an ANSI file",
       FileHeader("0104", 1) + Chunk("cata", Bytes().Zeros(100), Chunk("file", Bytes().U32(1).U32(0).U32(4).U32(0).Zeros(44),
                                                                      Chunk("mp3t", Bytes().U32(0).U32(4).Zeros(56).Zeros(4)))),
       L"CLoadCatalogThread.LoadCatalogItemMp3TagChunk: Illegal chunk. (Invalid name value)"},
      {"oidx of 3 bytes", InDir(Chunk("oidx", "abc")), L"Illegal 'oidx' chunk."},
      {"exif of 7 bytes", InFile(Chunk("exif", "1000abc")), L"CLoadCatalogThread.LoadCatalogItemExifChunk: Illegal chunk."},
      {"exif entries past the chunk", InFile(Chunk("exif", Bytes().Raw("1000").U32(2).Zeros(16))),
       L"CLoadCatalogThread.LoadCatalogItemExifChunk: Illegal chunk. (Invalid entry count)"},
      {"exif entry count wrapping", InFile(Chunk("exif", Bytes().Raw("1000").U32(0x10000001).Zeros(16))),
       L"CLoadCatalogThread.LoadCatalogItemExifChunk: Illegal chunk. (Invalid entry count)"},
      {"exif text past the chunk", InFile(Chunk("exif", exifEntry)),
       L"CLoadCatalogThread.LoadCatalogItemExifChunk: Illegal chunk. (Invalid text offset)"},
      {"folders nested too deep", Doc(deep), L"Illegal chunk nesting. (Too deep)"},
  };
}

// For every fault the read fails with its line, and the document ends with no catalog, category or
// tag, even those read before the fault, such as "Good" and the category in Doc.
TEST(CatalogReaderRejects, EachFaultWithItsLineAndAnEmptyDocument) {
  for (const Rejection& r : Rejections()) {
    SCOPED_TRACE(r.name);
    HDXDoc doc;
    LogCapture log;
    const CatalogFileStatus status = ReadFromBytes(doc, r.file);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.line, r.line);
    const std::vector<std::wstring> errors = log.Errors();
    ASSERT_FALSE(errors.empty());
    const bool header = status.code == CatalogFileCode::BadHeader;
    // Only a bad header logs the line itself as the last error; every other fault must end the log
    // with the generic "Catalog data error.".
    EXPECT_EQ(errors.back(), header ? r.line : L"Catalog data error.");
    EXPECT_TRUE(doc.m_catalogs.empty());
    EXPECT_TRUE(doc.m_rootCategory->m_children.empty());
    EXPECT_TRUE(doc.m_tagList.empty());
  }
}

// A failed read into a loaded document must leave it as it was: the values checked are those
// golden gave, and nothing of the failed file, whose "Good" catalog precedes the bad oidx, is
// added.
TEST(CatalogReaderRejects, AFailedReadLeavesWhatTheDocumentHeldBefore) {
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, GoldenBytes()).ok());
  // The 3-byte oidx chunk is one of the faults listed above.
  ASSERT_FALSE(ReadFromBytes(doc, InFile(Chunk("oidx", "abc"))).ok());
  ASSERT_EQ(doc.m_catalogs.size(), 1u);
  EXPECT_EQ(doc.m_catalogs[0]->m_name, L"Disc");
  EXPECT_EQ(doc.m_rootCategory->m_children.size(), 1u);
  EXPECT_EQ(doc.m_lastChangedCatalogId, 3u);
  EXPECT_EQ(doc.m_tagList, (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(CatalogReaderRejects, AFileCutAnywhereButBetweenTopLevelChunksFails) {
  const std::string golden = GoldenBytes();
  const std::vector<size_t> ends = GoldenTopLevelEnds();
  // Tries every length shorter than the golden file.
  for (size_t n = 0; n < golden.size(); ++n) {
    HDXDoc doc;
    LogCapture log;
    const CatalogFileStatus status = ReadFromBytes(doc, golden.substr(0, n));
    // GoldenTopLevelEnds lists the offsets where a top-level chunk ends.
    if (std::find(ends.begin(), ends.end(), n) != ends.end()) {
      EXPECT_TRUE(status.ok()) << "cut at " << n;  // a shorter whole document
      continue;
    }
    ASSERT_FALSE(status.ok()) << "cut at " << n;
    // Below 16 bytes the header itself is incomplete and reported as a bad header; any longer cut
    // lands inside a chunk and is reported as cut short.
    EXPECT_EQ(status.code, n < 16 ? CatalogFileCode::BadHeader : CatalogFileCode::CutShort) << "cut at " << n;
    EXPECT_TRUE(doc.m_catalogs.empty()) << "cut at " << n;
    EXPECT_TRUE(doc.m_rootCategory->m_children.empty()) << "cut at " << n;
  }
}

// A stream error must come back as ReadFailed with its own line, not as CutShort, although both
// stop the data early.
TEST(CatalogReaderRejects, AnInputThatFailsIsAReadErrorNotAnEnd) {
  HDXDoc doc;
  LogCapture log;
  // An input stream that reports a failure after some bytes.
  auto in = MemoryStream(GoldenBytes());
  // The failure comes after 200 bytes have been given.
  in->FailAt(200);
  // CatalogReader is driven directly so the stream, not a byte string, feeds it.
  CatalogReader reader(doc, in.get());
  const CatalogFileStatus status = reader.Read();
  EXPECT_EQ(status.code, CatalogFileCode::ReadFailed);
  EXPECT_EQ(status.line, L"Catalog data could not be read.");
  EXPECT_TRUE(doc.m_catalogs.empty());
}

TEST(CatalogReaderRejects, OwnDataIsNeverAllocatedBeyondWhatTheFileHolds) {
  // A stream that does not know its size: a chunk claiming 4 GiB of own
  // data must fail on the bytes actually there.
  const std::string file = FileHeader() + Bytes().Raw("cata").U32(0xFFFFFFF0).U32(16).U32(0xFFFFFFF0).Zeros(200).str();
  HDXDoc doc;
  auto in = MemoryStream(file);
  // With Announce(0) there is no size to check the claim against beforehand, so the shortfall must
  // show while reading the 200 bytes and be reported as CutShort.
  in->Announce(0);
  CatalogReader reader(doc, in.get());
  EXPECT_EQ(reader.Read().code, CatalogFileCode::CutShort);
}

}  // namespace
