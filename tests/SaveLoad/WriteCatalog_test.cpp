/*
 * Tests the catalog writer by building documents in memory, writing them to bytes and checking the
 * layout: the file header, chunk totals, name padding, fields gated by presence bits, inline and
 * out-of-line exif texts, order indexes and progress messages. AddCatalog, AddFile and AddFolder
 * build trees. The fixtures parse the output with ListChunks, FindChunk and PeekU32. The golden
 * document is used three ways: compared byte for byte, replayed against FaultyOutput so that one
 * numbered output call fails, and traced through its log lines. The fault tests first count the
 * golden write's calls (68), then fail each call in turn and expect the write to stop right there
 * with one error line.
 */
#include "SaveLoad/WriteCatalog.h"

#include <gtest/gtest.h>

#include "Catalog/CatalogExtension.h"
#include "CatalogBytes.h"
#include "CatalogFixtures.h"
#include "SaveLoad/CatalogOutput.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "platform/codepage.h"
#include "support/log_capture.h"
#include "support/progress_recorder.h"

namespace {

using namespace hdx;
using namespace hdxtest;
using fqx::ProgressMessage;

// Creates the catalog through the document, sets its id and appends it to m_catalogs. The writer
// reads the catalogs from that list, so a catalog that was only created would not be written.
CatalogPtr AddCatalog(HDXDoc& doc, uint32_t id) {
  CatalogPtr c = doc.CreateCatalog();
  c->m_id = id;
  doc.m_catalogs.push_back(c);
  return c;
}

// Returns the item so the caller can still set its size, attributes, properties or comment before
// writing. The id must be unique within its catalog.
CatalogItemPtr AddFile(CatalogFolder& folder, const wchar_t* name, uint32_t id) {
  auto item = std::make_shared<CatalogItem>();
  item->SetName(name);
  folder.AddChild(item, id);
  return item;
}

// Returns the new folder so calls can be chained into nested trees, as the nesting test does 8,191
// levels deep.
std::shared_ptr<CatalogFolder> AddFolder(CatalogFolder& folder, const wchar_t* name, uint32_t id) {
  auto sub = std::make_shared<CatalogFolder>();
  sub->SetName(name);
  folder.AddChild(sub, id);
  return sub;
}

// A document with no catalogs yields only the 16-byte file header and no chunks. The literal gives
// its length explicitly because it holds zero bytes.
TEST(CatalogWriter, EmptyDocumentIsTheHeaderAlone) {
  HDXDoc doc;
  FakeThumbs emptyStore;
  CatalogFileStatus status;
  const std::string bytes = WriteToBytes(doc, &emptyStore, &status);
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(bytes, std::string("hdxc0104zcmp\x04\0\0\0", 16));
}

// HexDiff shows where the output departs from the golden bytes.
TEST(CatalogWriter, GoldenDocumentMatchesTheHandAssembledBytes) {
  GoldenDocument g = MakeGoldenDocument();
  CatalogFileStatus status;
  const std::string bytes = WriteToBytes(*g.doc, &g.thumbs, &status);
  ASSERT_TRUE(status.ok()) << std::string(status.line.begin(), status.line.end());
  const std::string golden = GoldenBytes();
  EXPECT_EQ(bytes, golden) << HexDiff(golden, bytes);
  // A few totals spelled out, so the fix-up helper is not the only judge.
  const std::vector<ChunkAt> chunks = ListChunks(bytes);
  EXPECT_EQ(FindChunk(chunks, "pass")->total, 80u);
  EXPECT_EQ(FindChunk(chunks, "thmb")->total, 23u);  // a 7-byte store, unpadded
  EXPECT_EQ(FindChunk(chunks, "cate", 1)->total, 32u);  // ids + "Sub" + terminator
  EXPECT_EQ(FindChunk(chunks, "cate")->total, 64u);
  // The 16 is the chunk header counted into each total: thmb's 23 is 16 plus its 7-byte store.
  EXPECT_EQ(FindChunk(chunks, "mkp5")->total, 16u + 72 + 36);
  EXPECT_EQ(FindChunk(chunks, "exif")->total, 16u + 8 + 64 + 12);
  EXPECT_EQ(FindChunk(chunks, "file", 1)->total, 16u + 64 + 20);  // "b" with its "oidx"
}

TEST(CatalogWriter, NamesArePaddedAfterTheirTerminator) {
  struct Case {
    const wchar_t* name;
    uint32_t stored;  // record field at 12 and bytes behind the record
  };
  // Names are stored as UTF-16 with a 2-byte terminator, padded to a multiple of four. For
  // example, "abcd" takes 8 + 2 = 10 bytes, padded to 12. U+1F600 is a surrogate pair, so 4 + 2 =
  // 6, padded to 8.
  const Case cases[] = {{L"abc", 8}, {L"abcd", 12}, {L"a", 4}, {L"abcdef", 16}, {L"\U0001F600", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    HDXDoc doc;
    AddFile(*AddCatalog(doc, 1)->m_root, c.name, 1);
    const std::vector<ChunkAt> chunks = ListChunks(WriteToBytes(doc));
    const std::optional<ChunkAt> file = FindChunk(chunks, "file");
    ASSERT_TRUE(file);
    EXPECT_EQ(PeekU32(file->own, 12), c.stored);
    // The file record has 60 fixed bytes before the padded name.
    EXPECT_EQ(file->own.size(), 60 + c.stored);
  }
}

TEST(CatalogWriter, SizesAreStoredHighHalfFirst) {
  HDXDoc doc;
  CatalogItemPtr item = AddFile(*AddCatalog(doc, 1)->m_root, L"big", 1);
  // 0x100000002 is stored at offset 44 as the high 32 bits (1) and then the low 32 bits (2), each
  // little-endian.
  item->m_size = 0x100000002ull;
  const std::optional<ChunkAt> file = FindChunk(ListChunks(WriteToBytes(doc)), "file");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->own.substr(44, 8), std::string("\x01\0\0\0\x02\0\0\0", 8));
}

TEST(CatalogWriter, ValuesWhosePresenceBitIsClearAreWrittenAsZero) {
  HDXDoc doc;
  CatalogItemPtr item = AddFile(*AddCatalog(doc, 1)->m_root, L"x", 1);
  item->m_size = 99;
  item->m_attributes = 0x21;
  item->m_createTime = 5;
  // Only the name and create-time bits are set, so size 99 and attributes 0x21 must come out as
  // zero, while create time 5 is kept.
  item->m_properties = ITEM_PROP_NAME | ITEM_PROP_CREATE_TIME;
  const std::optional<ChunkAt> file = FindChunk(ListChunks(WriteToBytes(doc)), "file");
  ASSERT_TRUE(file);
  EXPECT_EQ(PeekU32(file->own, 16), 5u);
  // These 12 bytes are 8 of size followed by 4 of attributes. The properties word at 56 is written
  // as given.
  EXPECT_EQ(file->own.substr(44, 12), std::string(12, '\0'));  // size and attributes
  EXPECT_EQ(PeekU32(file->own, 56), ITEM_PROP_NAME | ITEM_PROP_CREATE_TIME);
}

TEST(CatalogWriter, EmptyCatalogTextsHaveOffsetZero) {
  HDXDoc doc;
  CatalogPtr c = AddCatalog(doc, 1);
  // The root path is left empty on purpose, so its offset and length must both be zero rather than
  // point at an empty string.
  c->m_name = L"Name";
  c->m_volumeName = L"V";
  const std::optional<ChunkAt> cata = FindChunk(ListChunks(WriteToBytes(doc)), "cata");
  ASSERT_TRUE(cata);
  EXPECT_EQ(PeekU32(cata->own, 64), 0u);   // root path offset
  EXPECT_EQ(PeekU32(cata->own, 68), 0u);   // and length
  // "Name" is four UTF-16 units plus a terminator, which is 10 bytes, so the label starts at 10.
  // Its length of 4 is "V" plus its terminator, so lengths count the terminator in bytes.
  EXPECT_EQ(PeekU32(cata->own, 72), 10u);  // the label follows the name's 10 bytes
  EXPECT_EQ(PeekU32(cata->own, 76), 4u);
  // 10 + 4 = 14 bytes of strings are padded to 16 after the 100-byte fixed part.
  EXPECT_EQ(cata->own.size(), 100u + 16);  // 14 bytes of strings padded
}

TEST(CatalogWriter, CommentChunkOnlyForASetBitAndAText) {
  struct Case {
    const wchar_t* comment;
    bool bit;
    bool chunk;
  };
  // The comment chunk needs both a non-empty text and the ITEM_PROP_COMMENT bit. An empty text
  // with the bit set gives no chunk, and neither does a text without the bit.
  for (const Case& c : {Case{L"", true, false}, Case{L"x", false, false}, Case{L"x", true, true}}) {
    HDXDoc doc;
    CatalogItemPtr item = AddFile(*AddCatalog(doc, 1)->m_root, L"f", 1);
    item->SetComment(c.comment);
    if (c.bit) item->m_properties |= ITEM_PROP_COMMENT;
    EXPECT_EQ(FindChunk(ListChunks(WriteToBytes(doc)), "comm").has_value(), c.chunk);
  }
}

TEST(CatalogWriter, ExifTextsUpToEightBytesStayInline) {
  HDXDoc doc;
  CatalogItemPtr item = AddFile(*AddCatalog(doc, 1)->m_root, L"p.jpg", 1);
  auto exif = std::make_shared<CatalogExtensionExif>();
  auto text = [](const char* s) {
    FqxValue v;
    v.SetBytes(s, static_cast<unsigned>(strlen(s)));
    return v;
  };
  // Each entry is 16 bytes from offset 8: the key's index, 4 bytes compared raw, and 8 bytes that
  // hold the text itself when it fits or else its offset within the chunk.
  exif->m_dict.Set("CameraMake", text("12345678"));   // index 1, 8 bytes
  exif->m_dict.Set("CameraModel", text("123456789"));  // index 2, 9 bytes
  exif->m_dict.Set("Orientation", FqxValue());         // index 10, int32
  // An unknown key is dropped, and so is the lowercased "orientation". That leaves 3 entries,
  // checked at offset 4.
  exif->m_dict.Set("NotAKey", text("dropped"));
  exif->m_dict.Set("orientation", text("dropped"));    // names are case-sensitive
  item->AddExtension(exif);
  const std::optional<ChunkAt> chunk = FindChunk(ListChunks(WriteToBytes(doc)), "exif");
  ASSERT_TRUE(chunk);
  const std::string& o = chunk->own;
  ASSERT_EQ(PeekU32(o, 4), 3u);
  EXPECT_EQ(o.substr(0, 4), "1000");
  // Entries in key order: CameraMake, CameraModel, Orientation.
  EXPECT_EQ(PeekU32(o, 8), 1u);
  EXPECT_EQ(o.substr(12, 4), std::string("\x01\0\x08\0", 4));
  EXPECT_EQ(o.substr(16, 8), "12345678");
  EXPECT_EQ(PeekU32(o, 24), 2u);
  // The 9-byte text goes after the three entries, at 8 + 48 = 56, and the entry stores that
  // offset.
  EXPECT_EQ(PeekU32(o, 32), 8u + 16 * 3);  // the text area's first byte
  EXPECT_EQ(o.substr(8 + 16 * 3, 9), "123456789");
  EXPECT_EQ(PeekU32(o, 40), 10u);
  EXPECT_EQ(o.substr(44, 4), std::string("\x06\0\x01\0", 4));
  // The chunk ends after the 9 text bytes padded to 12.
  EXPECT_EQ(o.size(), 8u + 16 * 3 + 12);
}

TEST(CatalogWriter, LongExifTextsAreCutBetweenCharactersAndSaidSo) {
  // あ is three bytes in UTF-8 and two in CP932; 65535 falls inside one.
  std::string utf8 = "x";
  while (utf8.size() < 70000) utf8 += "\xE3\x81\x82";
  // The CP932 text is made of 2-byte characters, so the cut falls at the even 65534.
  std::string cp932;
  while (cp932.size() < 70000) cp932 += "\x82\xA0";
  // Exactly 65535 bytes fits, so this text is kept whole and logs nothing.
  const std::string exact(65535, 'e');
  HDXDoc doc;
  CatalogPtr catalog = AddCatalog(doc, 1);
  catalog->m_name = L"Cam";
  CatalogItemPtr item = AddFile(*AddFolder(*catalog->m_root, L"photos", 1), L"p.jpg", 2);
  auto exif = std::make_shared<CatalogExtensionExif>();
  auto text = [](const std::string& s) {
    FqxValue v;
    v.SetBytes(s.data(), static_cast<unsigned>(s.size()));
    return v;
  };
  exif->m_dict.Set("Comment", text(utf8));
  exif->m_dict.Set("Copyright", text(cp932));
  exif->m_dict.Set("Software", text(exact));
  item->AddExtension(exif);

  LogCapture log;
  CatalogFileStatus status;
  const std::string bytes = WriteToBytes(doc, nullptr, &status);
  ASSERT_TRUE(status.ok()) << std::string(status.line.begin(), status.line.end());
  // Each cut logs one error line naming the key, the catalog in brackets and the item's path
  // joined with a backslash.
  EXPECT_EQ(log.Errors(), (std::vector<std::wstring>{
                              L"WriteCatalog.Catalog.File.Exif> Text Comment of [Cam] photos\\p.jpg cut to 65533 bytes.",
                              L"WriteCatalog.Catalog.File.Exif> Text Copyright of [Cam] photos\\p.jpg cut to 65534 bytes.",
                          }));

  HDXDoc read;
  // Reading the bytes back checks that the cut texts and the offsets still parse.
  ASSERT_TRUE(ReadFromBytes(read, bytes).ok());
  // The path is catalog 0, then the folder "photos", then its only child "p.jpg".
  const CatalogFolder& photos = static_cast<const CatalogFolder&>(*read.m_catalogs[0]->m_root->Children()[0]);
  auto readExif = std::dynamic_pointer_cast<CatalogExtensionExif>(photos.Children()[0]->FindExtension(L"Exif"));
  ASSERT_TRUE(readExif);
  auto stored = [&](const char* key) {
    const FqxValue v = readExif->m_dict.Get(key);
    return std::string(reinterpret_cast<const char*>(v.GetBytes()), v.GetSize());
  };
  EXPECT_EQ(stored("Comment"), utf8.substr(0, 65533));
  EXPECT_TRUE(platform::IsValidUtf8(stored("Comment")));  // no character left broken
  EXPECT_EQ(stored("Copyright"), cp932.substr(0, 65534));
  EXPECT_EQ(stored("Software"), exact);
}

TEST(CatalogWriter, PresetWithOnlyEmptyStringsHas72Bytes) {
  HDXDoc doc;
  MakeCatalogPreset preset;
  // All four extension lists are cleared so the preset holds only empty strings, and the chunk's
  // own part comes to exactly 72 bytes.
  preset.ThumbImageExts.clear();
  preset.ThumbVideoExts.clear();
  preset.OptionVideoCodecExts.clear();
  preset.OptionMp3TagExts.clear();
  AddCatalog(doc, 1)->AddExtension(std::make_shared<CatalogExtensionMakeCatalogPreset>(preset));
  const std::optional<ChunkAt> chunk = FindChunk(ListChunks(WriteToBytes(doc)), "mkp5");
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->own.size(), 72u);
  EXPECT_EQ(PeekU32(chunk->own, 20), 6u);
}

TEST(CatalogWriter, OrderIndexOnlyForChildrenOfOrderedFolders) {
  HDXDoc doc;
  CatalogFolder& root = *AddCatalog(doc, 1)->m_root;
  auto ordered = AddFolder(root, L"ordered", 1);
  // Only this folder is marked ordered. The "plain" folder's child has an order index too, but
  // must not get an oidx chunk.
  ordered->m_state |= ITEM_STATE_ORDERED;
  AddFile(*ordered, L"f", 2)->m_orderIndex = 4;
  AddFolder(*ordered, L"d", 3)->m_orderIndex = 5;
  auto plain = AddFolder(root, L"plain", 4);
  AddFile(*plain, L"g", 5)->m_orderIndex = 6;
  std::vector<std::pair<std::string, int>> seen;
  for (const ChunkAt& c : ListChunks(WriteToBytes(doc)))
    if (c.tag == "oidx" || c.tag == "flag" || c.tag == "file" || c.tag == "dir")
      seen.emplace_back(c.tag, c.tag == "oidx" ? static_cast<int>(PeekU32(c.own, 0)) : c.depth);
  const std::vector<std::pair<std::string, int>> expected = {
      {"dir", 1}, {"file", 2}, {"oidx", 4}, {"dir", 2}, {"oidx", 5}, {"flag", 2}, {"dir", 1}, {"file", 2}};
  EXPECT_EQ(seen, expected);
}

// Progress counts four nodes, the root included: root, d, a and b. Each finished descendant adds
// 25, and a folder reports only after its children, giving 25, 50, 75. The root itself sends no
// step, so 100 appears only as the catalog's total.
TEST(CatalogWriter, StepProgressCountsTheRootSoThreeDescendantsEndAt75) {
  HDXDoc doc;
  CatalogFolder& root = *AddCatalog(doc, 1)->m_root;
  auto dir = AddFolder(root, L"d", 1);
  AddFile(*dir, L"a", 2);
  AddFile(root, L"b", 3);
  fqx::HeadlessBridge bridge;
  ProgressRecorder target;
  MemoryCatalogOutput out;
  CatalogWriter writer(doc, out);
  writer.SetProgress(&bridge, target.TargetId(), nullptr);
  ASSERT_TRUE(writer.Write().ok());
  // "a" (1 of 4), then "d" after its children, then "b".
  EXPECT_EQ(target.steps, (std::vector<int>{25, 50, 75}));
  EXPECT_EQ(target.totals, (std::vector<int>{100}));
}

TEST(CatalogWriter, TotalProgressPerCatalogAndTheStepFactor) {
  HDXDoc doc;
  for (uint32_t id = 1; id <= 4; ++id) AddCatalog(doc, id);
  fqx::HeadlessBridge bridge;
  ProgressRecorder target;
  std::atomic<double> factor{0};
  MemoryCatalogOutput out;
  CatalogWriter writer(doc, out);
  writer.SetProgress(&bridge, target.TargetId(), &factor);
  ASSERT_TRUE(writer.Write().ok());
  // With four empty catalogs, each finished catalog moves the total by 100 / 4 = 25. The factor
  // receives that share as 0.25.
  EXPECT_EQ(target.totals, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_DOUBLE_EQ(factor.load(), 0.25);

  HDXDoc empty;
  CatalogWriter none(empty, out);
  // The factor is set to 7 first, so the test shows that a document with no catalogs writes 0 into
  // it rather than leaving it alone.
  factor = 7;
  none.SetProgress(&bridge, target.TargetId(), &factor);
  ASSERT_TRUE(none.Write().ok());
  EXPECT_DOUBLE_EQ(factor.load(), 0.0);
}

// Write calls of the golden document, in order, and the line each failure gives.
struct WriteStep {
  // The 1-based number of the output call that fails.
  int call;
  // The one error line that the failure must produce, both in the status and in the log.
  const wchar_t* line;
};
// The call numbers skip some values (8, 9, 11, 27–34, and others). Those calls are not tied to a
// line here; the loop over all 68 calls still checks that each of them fails and stops the write.
const WriteStep kGoldenWrites[] = {
    {1, L"WriteCatalog> Write file header failed."},
    {2, L"WriteCatalog.Password> Write chunk header failed."},
    {3, L"WriteCatalog.Password> Write chunk data failed."},
    {4, L"WriteCatalog.Thumb> Write chunk header failed."},
    {5, L"WriteCatalog.Thumb> Could not write thumb database."},
    {6, L"WriteCatalog.Category> Write chunk header failed."},
    {7, L"WriteCatalog.Category> Write chunk data failed."},
    {10, L"WriteCatalog.Category> Update chunk header failed."},
    {12, L"WriteCatalog.Catalog> Write chunk header failed."},
    {13, L"WriteCatalog.Catalog> Write chunk data failed."},
    {14, L"WriteCatalog.Catalog.Property> Write chunk header failed."},
    {15, L"WriteCatalog.Catalog.Property> Write chunk data failed."},
    {16, L"WriteCatalog.Catalog.Preset> Write chunk header failed."},
    {17, L"WriteCatalog.Catalog.Preset> Write chunk data failed."},
    {18, L"WriteCatalog.Catalog.DvdPhysicalFormatInformation> Write chunk header failed."},
    {19, L"WriteCatalog.Catalog.DvdPhysicalFormatInformation> Write chunk data failed."},
    {20, L"WriteCatalog.Catalog.DvdPreRecordedInformationInLeadIn> Write chunk header failed."},
    {21, L"WriteCatalog.Catalog.DvdPreRecordedInformationInLeadIn> Write chunk data failed."},
    {22, L"WriteCatalog.Catalog.File.Flag> Write chunk header failed."},
    {23, L"WriteCatalog.Catalog.File.Flag> Write chunk data failed."},
    {24, L"WriteCatalog.Catalog.File> Write chunk header failed."},
    {25, L"WriteCatalog.Catalog.Data> Write chunk data failed."},
    {26, L"WriteCatalog.Catalog.File.Hash> Write chunk header failed."},
    {35, L"WriteCatalog.Catalog.File.Hash> Write chunk data failed."},
    {36, L"WriteCatalog.String> Write chunk header failed."},
    {37, L"WriteCatalog.String> Write chunk data failed."},
    {38, L"WriteCatalog.Catalog.File.Thumb> Write chunk header failed."},
    {39, L"WriteCatalog.Catalog.File.Thumb> Write thumb count failed."},
    {40, L"WriteCatalog.Catalog.File.Thumb> Write thumb offset failed."},
    {42, L"WriteCatalog.String> Write chunk data failed."},
    {43, L"WriteCatalog.Catalog.File.VideoCodec2> Write chunk header failed."},
    {44, L"WriteCatalog.Catalog.File.VideoCodec2> Write chunk data failed."},
    {45, L"WriteCatalog.Catalog.File.Mp3Tag> Write chunk header failed."},
    {46, L"WriteCatalog.Catalog.File.Mp3Tag> Write chunk data failed."},
    {47, L"WriteCatalog.Catalog.File.OrderIndex> Write chunk header failed."},
    {48, L"WriteCatalog.Catalog.File.OrderIndex> Write chunk data failed."},
    {49, L"WriteCatalog.Catalog.File.Exif> Write chunk header failed."},
    {50, L"WriteCatalog.Catalog.File.Exif> Write chunk data failed."},
    {51, L"WriteCatalog.Catalog.File> Update chunk header failed."},
    {52, L"WriteCatalog.Catalog.Dir> Write chunk header failed."},
    {53, L"WriteCatalog.Catalog.Data> Write chunk data failed."},
    {58, L"WriteCatalog.Catalog.File> Update chunk header failed."},
    {65, L"WriteCatalog.Catalog.File.Flag> Write chunk header failed."},
    {67, L"WriteCatalog.Catalog.Dir> Update chunk header failed."},
    {68, L"WriteCatalog.Catalog> Update chunk header failed."},
};

TEST(CatalogWriter, AFailedWriteEndsTheWriteWithItsLine) {
  GoldenDocument g = MakeGoldenDocument();
  FaultyOutput counting;
  CatalogWriter all(*g.doc, counting);
  all.SetThumbSource(&g.thumbs);
  // With no failing call set, this run only counts calls. It must succeed so the count is the full
  // write.
  ASSERT_TRUE(all.Write().ok());
  // This count must match the last entry in kGoldenWrites and the bound of the loop below.
  ASSERT_EQ(counting.Calls(), 68);
  for (const WriteStep& step : kGoldenWrites) {
    SCOPED_TRACE(step.call);
    LogCapture log;
    FaultyOutput out(step.call);
    CatalogWriter writer(*g.doc, out);
    writer.SetThumbSource(&g.thumbs);
    const CatalogFileStatus status = writer.Write();
    EXPECT_EQ(status.code, CatalogFileCode::WriteFailed);
    EXPECT_EQ(status.line, step.line);
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{step.line});
    EXPECT_EQ(out.Calls(), step.call);  // nothing is attempted after the failure
  }
  // Every other call fails the same way.
  for (int k = 1; k <= 68; ++k) {
    FaultyOutput out(k);
    CatalogWriter writer(*g.doc, out);
    writer.SetThumbSource(&g.thumbs);
    EXPECT_FALSE(writer.Write().ok()) << k;
    EXPECT_EQ(out.Calls(), k);
  }
}

TEST(CatalogWriter, AShortWriteAddsSizeToTheLine) {
  GoldenDocument g = MakeGoldenDocument();
  // These are a header write (call 2), a data write (call 13) and a header update (call 51),
  // covering each kind of call.
  for (const WriteStep& step : {kGoldenWrites[1], kGoldenWrites[9], kGoldenWrites[38]}) {
    FaultyOutput out(step.call, true);
    CatalogWriter writer(*g.doc, out);
    writer.SetThumbSource(&g.thumbs);
    // The second argument makes the call write fewer bytes instead of failing outright, and the
    // line gains " (size)".
    EXPECT_EQ(writer.Write().line, std::wstring(step.line) + L" (size)");
  }
}

TEST(CatalogWriter, AStoreThatWritesLessThanItAnnouncedFails) {
  GoldenDocument g = MakeGoldenDocument();
  // The store writes one byte fewer than it announced, and the writer must notice the gap.
  g.thumbs.shortBy = 1;
  CatalogFileStatus status;
  WriteToBytes(*g.doc, &g.thumbs, &status);
  EXPECT_EQ(status.line, L"WriteCatalog.Thumb> Could not write thumb database.");
}

// Announces a store whose chunk could not state its size.
class HugeThumbs : public ThumbChunkSource {
 public:
  // 0xFFFFFFF0 plus the 16-byte chunk header is exactly 2^32, one more than a 32-bit total can
  // hold.
  uint64_t ThumbStoreLength() override { return 0xFFFFFFF0ull; }
  // The size must be refused before any copy, so any call here fails the test.
  bool WriteThumbStore(fqx::FqxXOutputStream*) override {
    ADD_FAILURE() << "the store must not be copied";
    return false;
  }
};

TEST(CatalogWriter, AChunkReaching4GiBFailsInsteadOfWrapping) {
  HDXDoc doc;
  HugeThumbs thumbs;
  LogCapture log;
  CatalogFileStatus status;
  const std::string bytes = WriteToBytes(doc, &thumbs, &status);
  EXPECT_EQ(status.code, CatalogFileCode::TooLarge);
  EXPECT_EQ(status.line, L"WriteCatalog> Chunk too large (4 GiB or more). [thmb]");
  // Only the file header was written, not the oversized chunk's header.
  EXPECT_EQ(bytes.size(), 16u);
}

TEST(CatalogWriter, RefusesADiskTypeTheReaderWouldRefuse) {
  HDXDoc doc;
  // Disk type 4 is one that the reader would refuse. The error line carries the offending value in
  // parentheses.
  AddCatalog(doc, 1)->m_diskType = 4;
  LogCapture log;
  CatalogFileStatus status;
  WriteToBytes(doc, nullptr, &status);
  EXPECT_EQ(status.code, CatalogFileCode::BadValue);
  EXPECT_EQ(status.line, L"WriteCatalog.Catalog> Illegal disk type. (4)");
}

TEST(CatalogWriter, NestingTheReaderWouldRefuseFailsTheWrite) {
  // 8190 folder levels still write and read back, while one level more must fail the write.
  // NewItemId keeps the ids unique along the chain.
  for (int levels : {8190, 8191}) {
    SCOPED_TRACE(levels);
    HDXDoc doc;
    CatalogPtr c = AddCatalog(doc, 1);
    CatalogFolder* folder = c->m_root.get();
    for (int i = 0; i < levels; ++i) folder = AddFolder(*folder, L"d", c->NewItemId()).get();
    AddFile(*folder, L"f", c->NewItemId());
    LogCapture log;
    CatalogFileStatus status;
    const std::string bytes = WriteToBytes(doc, nullptr, &status);
    if (levels == 8190) {
      ASSERT_TRUE(status.ok());
      HDXDoc read;
      EXPECT_TRUE(ReadFromBytes(read, bytes).ok());
    } else {
      EXPECT_EQ(status.line, L"WriteCatalog> Chunks nested too deep.");
    }
  }
}

TEST(CatalogWriter, TraceLinesNameTheChunksButNeverThePasswordDigest) {
  GoldenDocument g = MakeGoldenDocument();
  LogCapture log;
  CatalogFileStatus status;
  WriteToBytes(*g.doc, &g.thumbs, &status);
  ASSERT_TRUE(status.ok());
  // Traces name the golden document's top-level chunks in the order written: the password chunk,
  // the thumb store, two category chunks and the catalog.
  EXPECT_EQ(log.Traces(),
            (std::vector<std::wstring>{L"WriteCatalog> Write file header.", L"WriteCatalog> Write chunk [PASS]",
                                       L"WriteCatalog> Write chunk [thmb]", L"WriteCatalog> Write chunk [CATE]",
                                       L"WriteCatalog> Write chunk [CATE]", L"WriteCatalog> Write chunk [CATA]"}));
  // The digest bytes must appear nowhere in the log, traces included.
  EXPECT_FALSE(log.Contains(g.doc->m_passwordDigest));
  EXPECT_TRUE(log.Errors().empty());
}

TEST(CatalogWriter, JoinLinesPutsNoNewlineAfterTheLast) {
  EXPECT_EQ(JoinLines({}), L"");
  EXPECT_EQ(JoinLines({L"a"}), L"a");
  // Empty entries are kept as blank lines, and only separators are added between entries.
  EXPECT_EQ(JoinLines({L"a", L"", L"b"}), L"a\n\nb");
}

}  // namespace
