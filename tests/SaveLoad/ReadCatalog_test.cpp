/*
 * Checks CatalogReader by building files from FileHeader and nested Chunk calls with tags such as
 * "cate", "cata", "dir" and "file". Each file is read into an HDXDoc, and the resulting
 * categories, catalogs, items and extensions are examined. Most tests go through ReadFromBytes,
 * while the progress test drives a CatalogReader directly on a memory stream. The tests cover
 * every field of the golden file and its byte-identical rewrite, documents with no catalogs, and
 * the renumbering and repair of ids. They also cover skipping unknown chunks together with what is
 * nested in them, digest and Exif decoding, lone surrogates, and progress messages.
 */
#include "SaveLoad/ReadCatalog.h"

#include <gtest/gtest.h>

#include "Catalog/CatalogExtension.h"
#include "CatalogBytes.h"
#include "CatalogFixtures.h"
#include "CatalogModelChecks.h"
#include "libfqx/dict/fqx_exif_rational.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "support/log_capture.h"
#include "support/progress_recorder.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Takes exactly GetSize bytes, so the text needs no terminator and may contain zero bytes.
std::string Text(const FqxValue& v) { return std::string(reinterpret_cast<const char*>(v.GetBytes()), v.GetSize()); }

// Finds an extension by name and casts it down to T. The result is null when the extension is
// missing or is of another type.
template <class T>
T* Ext(const CatalogItem& item, const wchar_t* name) {
  return dynamic_cast<T*>(item.FindExtension(name).get());
}

TEST(CatalogReader, ReadsEveryFieldOfTheGoldenFile) {
  HDXDoc doc;
  FakeThumbs sink;
  LogCapture log;
  // With a sink given, the reader reports where the thumbnail store lies instead of reading it.
  const CatalogFileStatus status = ReadFromBytes(doc, GoldenBytes(), &sink);
  ASSERT_TRUE(status.ok()) << std::string(status.line.begin(), status.line.end());
  EXPECT_TRUE(log.Errors().empty());
  // The store is left where it lies; the password is not the reader's.
  EXPECT_EQ(sink.toldOffset, 16u + 80 + 16);
  EXPECT_EQ(sink.toldLength, 7u);
  EXPECT_TRUE(doc.m_passwordDigest.empty());

  ASSERT_EQ(doc.m_rootCategory->m_children.size(), 1u);
  const CatalogCategory& cat = *doc.m_rootCategory->m_children[0];
  EXPECT_EQ(cat.m_id, 1u);
  EXPECT_EQ(cat.m_name, L"Cat");
  ASSERT_EQ(cat.m_children.size(), 1u);
  EXPECT_EQ(cat.m_children[0]->m_id, 2u);
  EXPECT_EQ(cat.m_children[0]->GetPath(), L"Cat/Sub");

  ASSERT_EQ(doc.m_catalogs.size(), 1u);
  const Catalog& c = *doc.m_catalogs[0];
  EXPECT_EQ(c.m_id, 3u);
  EXPECT_EQ(c.m_categoryId, 1u);
  EXPECT_EQ(c.m_name, L"Disc");
  EXPECT_EQ(c.m_rootPath, L"");
  EXPECT_EQ(c.m_volumeName, L"VOL");
  EXPECT_EQ(c.m_tag, L"a b");
  EXPECT_EQ(c.m_diskType, DISK_TYPE_DISC);
  EXPECT_EQ(c.m_volumeSerial, 0x1234ABCDu);
  // Values above 32 bits, such as 0x100000002, show that both halves of each 64-bit field are
  // read.
  EXPECT_EQ(c.m_diskTotal, 0x100000002ull);
  EXPECT_EQ(c.m_diskAvail, 1u);
  EXPECT_EQ(c.m_diskFree, 5u);
  EXPECT_EQ(c.m_time.wYear, 2024);
  EXPECT_EQ(c.m_time.wDayOfWeek, 2);
  EXPECT_EQ(c.m_time.wMilliseconds, 6);
  EXPECT_EQ(c.m_properties, 0x3FFu);
  EXPECT_EQ(c.m_nextItemId, 4u);
  EXPECT_EQ(doc.m_tagList, (std::vector<std::wstring>{L"a", L"b"}));

  auto* preset = dynamic_cast<CatalogExtensionMakeCatalogPreset*>(c.FindExtension(L"MakeCatalogPreset").get());
  ASSERT_TRUE(preset);
  EXPECT_EQ(preset->m_preset.InputFilter, std::vector<std::wstring>{L"*.jpg"});
  EXPECT_TRUE(preset->m_preset.ExcludeFilter.empty());
  EXPECT_EQ(preset->m_preset.ThumbImageExts, L"jpg");
  EXPECT_EQ(preset->m_preset.OptionMp3TagExts, L"mp3");
  EXPECT_EQ(preset->m_preset.HashMD5, 1);
  EXPECT_EQ(preset->m_preset.ArchiveOptionHash, 0);
  EXPECT_EQ(preset->m_preset.ThumbMinHeight, 24);
  auto* dpri = dynamic_cast<CatalogExtensionDvdPreRecordedInfoInLeadIn*>(
      c.FindExtension(L"DvdPreRecordedInformationInLeadIn").get());
  ASSERT_TRUE(dpri);
  EXPECT_EQ(dpri->m_block[32], 0x40 + 32);
  ASSERT_TRUE(c.FindExtension(L"DvdPhysicalFormatInformation"));

  const CatalogFolder& root = *c.m_root;
  EXPECT_TRUE(root.m_state & ITEM_STATE_ORDERED);
  ASSERT_EQ(root.Children().size(), 2u);
  const CatalogItem& a = *root.Children()[0];
  EXPECT_EQ(a.m_id, 1u);
  EXPECT_EQ(a.m_kind, ITEM_KIND_FILE);
  EXPECT_EQ(a.GetName(), L"a.jpg");
  EXPECT_EQ(a.GetSize(), 0x100000002ull);
  EXPECT_EQ(a.GetAttributes(), 0x20u);
  EXPECT_EQ(a.GetCreateTime(), 0x01D9000011112222ull);
  EXPECT_EQ(a.GetAccessTime(), 0x01D9000055556666ull);
  EXPECT_EQ(a.m_orderIndex, 7);
  EXPECT_EQ(a.GetMd5(), L"d47674ac2c7e54972b55dccb0338e717");
  EXPECT_EQ(a.GetCrc32(), L"2639f4cb");
  EXPECT_EQ(a.GetSha512().size(), 128u);
  EXPECT_EQ(a.GetComment(), L"Hi");
  // The item's property word combines the low bits 0x3F with a comment bit and five digest bits.
  EXPECT_EQ(a.m_properties, 0x3Fu | ITEM_PROP_COMMENT | ITEM_PROP_MD5 | ITEM_PROP_CRC32 | ITEM_PROP_SHA1 |
                                ITEM_PROP_SHA256 | ITEM_PROP_SHA512);
  ASSERT_TRUE(Ext<CatalogExtensionThumb>(a, L"Thumbnail"));
  EXPECT_EQ(Ext<CatalogExtensionThumb>(a, L"Thumbnail")->m_offsets, std::vector<uint32_t>{0});
  EXPECT_EQ(Ext<CatalogExtensionVideoCodec>(a, L"VideoCodec")->GetText(), L"H.264");
  auto* codec2 = Ext<CatalogExtensionVideoCodec2>(a, L"VideoCodec2");
  ASSERT_TRUE(codec2);
  EXPECT_EQ(codec2->m_container, L"MP4");
  EXPECT_EQ(codec2->m_video, (std::vector<std::wstring>{L"v1", L"v2"}));
  EXPECT_EQ(codec2->m_audio, std::vector<std::wstring>{L"a"});
  EXPECT_TRUE(codec2->m_extra.empty());
  auto* mp3 = Ext<CatalogExtensionMp3Tag>(a, L"Mp3Tag");
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->GetTrack(), L"T");
  EXPECT_EQ(mp3->GetArtist(), L"");
  EXPECT_EQ(mp3->GetGenre(), L"Pop");
  EXPECT_EQ(mp3->SampleRate, 44100);
  EXPECT_EQ(mp3->TrackNo, 5);
  auto* exif = Ext<CatalogExtensionExif>(a, L"Exif");
  ASSERT_TRUE(exif);
  EXPECT_EQ(exif->m_dict.size(), 4u);
  EXPECT_EQ(Text(exif->m_dict.Get("CameraMake")), "ACMECorp!");
  EXPECT_EQ(Text(exif->m_dict.Get("Software")), "12345678");
  EXPECT_EQ(exif->m_dict.Get("Orientation").ToInt32(), 6);
  ExifRational r;
  ASSERT_TRUE(ExifRational::ReadFrom(exif->m_dict.Get("XResolution"), &r));
  EXPECT_FALSE(r.IsSigned());
  EXPECT_EQ(r.numerator, 72u);
  EXPECT_EQ(r.denominator, 1u);

  const auto* sub = dynamic_cast<const CatalogFolder*>(root.Children()[1].get());
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->m_id, 2u);
  EXPECT_EQ(sub->m_kind, ITEM_KIND_FOLDER);
  EXPECT_EQ(sub->m_properties, 0x21u | ITEM_PROP_COMMENT | ITEM_PROP_CRC32);
  EXPECT_EQ(sub->GetUpdateTime(), 0x01D9000077778888ull);
  EXPECT_EQ(sub->GetCrc32(), L"0badf00d");
  EXPECT_EQ(sub->GetComment(), L"D");
  EXPECT_EQ(sub->m_orderIndex, 8);
  EXPECT_TRUE(sub->m_state & ITEM_STATE_ORDERED);
  ASSERT_EQ(sub->Children().size(), 1u);
  EXPECT_EQ(sub->Children()[0]->m_id, 3u);
  EXPECT_EQ(sub->Children()[0]->m_parent, sub);
  EXPECT_EQ(sub->Children()[0]->m_catalog, &c);
  // An empty string from CheckCatalogModel means no inconsistency was found in the document's
  // links.
  EXPECT_EQ(CheckCatalogModel(doc), "");
}

TEST(CatalogReader, GoldenFileReadAndWrittenAgainGivesTheSameBytes) {
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, GoldenBytes()).ok());
  // The reader leaves the password digest empty, so it is set again here for the rewrite to match
  // the golden bytes.
  doc.m_passwordDigest = L"d47674ac2c7e54972b55dccb0338e717";
  // This store is the 3 as a 32-bit value plus "JPG": 7 bytes, the length the reader reported
  // above.
  FakeThumbs thumbs(Bytes().U32(3).Raw("JPG"));
  const std::string again = WriteToBytes(doc, &thumbs);
  EXPECT_EQ(again, GoldenBytes()) << HexDiff(GoldenBytes(), again);
}

TEST(CatalogReader, HeaderAloneOrOnlyLeadingChunksGiveAnEmptyDocument) {
  const std::string header = FileHeader();
  // A file with only a header, and one with only "pass" and "thmb" chunks after it, must both read
  // without error and give no categories and no catalogs.
  for (const std::string& bytes : {header, header + Chunk("pass", std::string(64, 'a')) + Chunk("thmb", "xyz")}) {
    HDXDoc doc;
    EXPECT_TRUE(ReadFromBytes(doc, bytes).ok());
    EXPECT_TRUE(doc.m_catalogs.empty());
    EXPECT_TRUE(doc.m_rootCategory->m_children.empty());
  }
}

TEST(CatalogReader, ItemsAreNumberedInFileOrderAndStoredIdsIgnored) {
  // Builds a dir holding two files, then a file after it. The stored values 1 and 0 are not used
  // as ids.
  const std::string file =
      FileHeader() + Chunk("cata", CatalogRecordBytes(5),
                           Chunk("dir", ItemRecordBytes(1, u"d"), Chunk("file", ItemRecordBytes(0, u"x")) + Chunk("file", ItemRecordBytes(0, u"y"))) +
                               Chunk("file", ItemRecordBytes(0, u"z")));
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, file).ok());
  const CatalogFolder& root = *doc.m_catalogs[0]->m_root;
  const auto& d = static_cast<const CatalogFolder&>(*root.Children()[0]);
  // Ids follow file order, with the dir before its contents: d=1, x=2, y=3, z=4. The next free id
  // is therefore 5.
  EXPECT_EQ(d.m_id, 1u);
  EXPECT_EQ(d.Children()[0]->m_id, 2u);
  EXPECT_EQ(d.Children()[1]->m_id, 3u);
  EXPECT_EQ(root.Children()[1]->m_id, 4u);
  EXPECT_EQ(doc.m_catalogs[0]->m_nextItemId, 5u);
}

TEST(CatalogReader, TheChunkDecidesTheItemClassWhateverTheKindByte) {
  struct Case {
    const char* tag;
    uint32_t kindByte;
    int kind;
    bool folder;
  };
  // A "file" chunk always becomes a file item. A "dir" chunk with kind 2 stays an archive, and any
  // other kind becomes a folder, but both are built as CatalogFolder.
  const Case cases[] = {{"file", 1, ITEM_KIND_FILE, false}, {"file", 2, ITEM_KIND_FILE, false},
                        {"dir", 0, ITEM_KIND_FOLDER, true},  {"dir", 2, ITEM_KIND_ARCHIVE, true},
                        {"dir", 3, ITEM_KIND_FOLDER, true},  {"dir", 0xFFFFFFFF, ITEM_KIND_FOLDER, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.kindByte));
    HDXDoc doc;
    ASSERT_TRUE(ReadFromBytes(doc, FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk(c.tag, ItemRecordBytes(c.kindByte, u"n"))))
                    .ok());
    const CatalogItem& item = *doc.m_catalogs[0]->m_root->Children()[0];
    EXPECT_EQ(item.m_kind, c.kind);
    EXPECT_EQ(dynamic_cast<const CatalogFolder*>(&item) != nullptr, c.folder);
  }
}

TEST(CatalogReader, UnknownChunksAreSkippedWithTheirChildren) {
  // A chunk that looks like an item inside an unknown one must not become one.
  const std::string decoy = Chunk("zzzz", "abc!", Chunk("file", ItemRecordBytes(0, u"decoy")));
  const std::string file =
      FileHeader() + decoy +
      Chunk("cata", CatalogRecordBytes(1),
            decoy + Chunk("dir", ItemRecordBytes(1, u"d"), decoy + Chunk("file", ItemRecordBytes(0, u"f"), decoy + Chunk("oidx", Bytes().U32(3)))));
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, file).ok());
  const CatalogFolder& root = *doc.m_catalogs[0]->m_root;
  ASSERT_EQ(root.Children().size(), 1u);
  const auto& d = static_cast<const CatalogFolder&>(*root.Children()[0]);
  ASSERT_EQ(d.Children().size(), 1u);
  EXPECT_EQ(d.Children()[0]->GetName(), L"f");
  EXPECT_EQ(d.Children()[0]->m_orderIndex, 3);
}

TEST(CatalogReader, AChunkThatIsNotACategoryInsideOneClosesNothing) {
  // Category A contains an unknown chunk, category B, a catalog and category C. B and C must both
  // end up under A.
  const std::string file =
      FileHeader() + Chunk("cate", Bytes().U32(1).U32(0).Utf16(u"A").U16(0),
                           Chunk("xxxx", "") + Chunk("cate", Bytes().U32(2).U32(1).Utf16(u"B").U16(0)) +
                               Chunk("cata", CatalogRecordBytes(1)) +
                               Chunk("cate", Bytes().U32(3).U32(1).Utf16(u"C").U16(0)));
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, file).ok());
  ASSERT_EQ(doc.m_rootCategory->m_children.size(), 1u);
  EXPECT_EQ(doc.m_rootCategory->m_children[0]->m_children.size(), 2u);
  // The catalog nested in A is not read at all.
  EXPECT_TRUE(doc.m_catalogs.empty());  // a catalog is read at the top level only
}

TEST(CatalogReader, ANestedCategoryIdWithoutAnEnclosingCategoryGoesBelowTheRoot) {
  HDXDoc doc;
  // The category's second word is nonzero, yet no category encloses it. It is still placed
  // directly under the root.
  ASSERT_TRUE(ReadFromBytes(doc, FileHeader() + Chunk("cate", Bytes().U32(4).U32(9).Utf16(u"Lost").U16(0))).ok());
  ASSERT_EQ(doc.m_rootCategory->m_children.size(), 1u);
  EXPECT_EQ(doc.m_rootCategory->m_children[0]->m_name, L"Lost");
}

TEST(CatalogReader, ACategoryWithTheRootsIdGetsAFreshOneAndKeepsItsPlace) {
  const std::string file = FileHeader() + Chunk("cate", Bytes().U32(4).U32(0).Utf16(u"A").U16(0)) +
                           Chunk("cate", Bytes().U32(0).U32(0).Utf16(u"Z").U16(0),
                                 Chunk("cate", Bytes().U32(2).U32(7).Utf16(u"Y").U16(0)));
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, file).ok());
  ASSERT_EQ(doc.m_rootCategory->m_children.size(), 2u);
  // Z came with 0, the root's id, and gets 5, one above the largest id in this file, 4. It stays
  // second among the root's children.
  EXPECT_EQ(doc.m_rootCategory->m_children[1]->m_id, 5u);
  const std::string written = WriteToBytes(doc);
  HDXDoc again;
  ASSERT_TRUE(ReadFromBytes(again, written).ok());
  // After a write and a reread, Y is still found under Z with its own id, 2. The second write then
  // matches the first byte for byte.
  EXPECT_EQ(again.FindCategoryByPath(L"Z/Y")->m_id, 2u);
  EXPECT_EQ(WriteToBytes(again), written);
}

TEST(CatalogReader, DuplicateOrZeroCatalogIdsAreGivenFreshOnes) {
  const std::string file = FileHeader() + Chunk("cata", CatalogRecordBytes(5, u"A")) + Chunk("cata", CatalogRecordBytes(5, u"B")) +
                           Chunk("cata", CatalogRecordBytes(0, u"C")) + Chunk("cata", CatalogRecordBytes(6, u"D"));
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, file).ok());
  std::vector<uint32_t> ids;
  for (const CatalogPtr& c : doc.m_catalogs) ids.push_back(c->m_id);
  // Stored ids are 5, 5, 0 and 6. The second 5 and the 0 get fresh ids above the highest, 6, in
  // file order: B=7 and C=8.
  EXPECT_EQ(ids, (std::vector<uint32_t>{5, 7, 8, 6}));
  EXPECT_EQ(doc.m_lastChangedCatalogId, 6u);
  // Removing one catalog never takes another with it.
  EXPECT_EQ(doc.RemoveCatalog(5), 1);
  ASSERT_EQ(doc.m_catalogs.size(), 3u);
  EXPECT_EQ(doc.m_catalogs[0]->m_name, L"B");
}

TEST(CatalogReader, FreshIdsSkipTheHighestPossibleId) {
  const std::string file =
      FileHeader() + Chunk("cata", CatalogRecordBytes(0xFFFFFFFF, u"A")) + Chunk("cata", CatalogRecordBytes(0xFFFFFFFF, u"B"));
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, file).ok());
  // Both catalogs claim 0xFFFFFFFF. The second one's fresh id passes over that value and becomes
  // 1.
  EXPECT_EQ(doc.m_catalogs[1]->m_id, 1u);
}

TEST(CatalogReader, DigestBitsComeOnlyWithValuesTheItemTakes) {
  struct Case {
    const char* name;
    std::string chunk;
    uint32_t bits;  // digest bits expected
  };
  // An uppercase md5 is lowercased and a non-hex one is dropped. A hash of type 1 with 8
  // characters becomes a crc32, while 7 characters or type 7 give no digest.
  const Case cases[] = {
      {"md5", Chunk("md5", "D41D8CD98F00B204E9800998ECF8427E"), ITEM_PROP_MD5},
      {"md5 not hex", Chunk("md5", "z41d8cd98f00b204e9800998ecf8427e"), 0},
      {"crc32", Chunk("hash", Bytes().U32(1).U32(8).Raw("0badf00d")), ITEM_PROP_CRC32},
      {"crc32 too short", Chunk("hash", Bytes().U32(1).U32(7).Raw("0badf00")), 0},
      {"type 7 ignored", Chunk("hash", Bytes().U32(7).U32(8).Raw("0badf00d")), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record's word claims every digest; only the chunks count.
    Bytes record;
    record.U32(1).U32(0).U32(4).U32(4).Zeros(24).U32(0).U64HighFirst(0).U32(0).U32(0x7FF).Utf16(u"f").U16(0);
    HDXDoc doc;
    ASSERT_TRUE(ReadFromBytes(doc, FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk("file", record, c.chunk))).ok());
    const CatalogItem& item = *doc.m_catalogs[0]->m_root->Children()[0];
    // The mask 0xF80 keeps only the digest bits. The record's 0x7FF sets all of them, but only a
    // chunk that is accepted may leave one set.
    EXPECT_EQ(item.m_properties & 0xF80u, c.bits);
    if (c.bits == ITEM_PROP_MD5) {
      EXPECT_EQ(item.GetMd5(), L"d47674ac2c7e54972b55dccb0338e717");
    }
  }
}

TEST(CatalogReader, ExifEntriesByIndexAndType) {
  Bytes exif;
  exif.Raw("1000").U32(4);
  // The value word 0xFFFFFFFF is read as signed, giving -1.
  exif.U32(10).U16(6).U16(1).U32(0xFFFFFFFF).U32(0);  // Orientation, int32 -1
  exif.U32(48).U16(1).U16(3).Raw("abc").Zeros(5);      // index 48: skipped
  exif.U32(16).U16(13).U16(1).U32(0xFFFFFFFE).U32(3);  // ShutterSpeed, -2/3
  exif.U32(0).U16(99).U16(1).Zeros(8);                  // Version, unknown type: empty
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, FileHeader() + Chunk("cata", CatalogRecordBytes(1),
                                                      Chunk("file", ItemRecordBytes(0, u"p"), Chunk("exif", exif))))
                  .ok());
  auto* ext = Ext<CatalogExtensionExif>(*doc.m_catalogs[0]->m_root->Children()[0], L"Exif");
  ASSERT_TRUE(ext);
  // Three entries remain: Orientation, ShutterSpeed, and Version with an empty value. The entry at
  // index 48 is dropped entirely.
  EXPECT_EQ(ext->m_dict.size(), 3u);
  EXPECT_EQ(ext->m_dict.Get("Orientation").ToInt32(), -1);
  ExifRational r;
  ASSERT_TRUE(ExifRational::ReadFrom(ext->m_dict.Get("ShutterSpeed"), &r));
  EXPECT_TRUE(r.IsSigned());
  EXPECT_DOUBLE_EQ(r.ToDouble(), -2.0 / 3.0);
  EXPECT_EQ(ext->m_dict.Get("Version").GetType(), FqxValue::Type::kEmpty);
}

TEST(CatalogReader, LoneSurrogatesSurviveTheNextSave) {
  // 0xD800 is followed by 'b', and 0xDC00 comes last, so neither surrogate has a partner.
  const std::u16string name = {u'a', 0xD800, u'b', 0xDC00};
  HDXDoc doc;
  ASSERT_TRUE(ReadFromBytes(doc, FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk("file", ItemRecordBytes(0, name)))).ok());
  const ChunkAt file = *FindChunk(ListChunks(WriteToBytes(doc)), "file");
  // In the rewritten "file" chunk, the 8 bytes from offset 60 must be the same four UTF-16 code
  // units, unpaired surrogates included.
  EXPECT_EQ(file.own.substr(60, 8), Bytes().Utf16(name).str());
}

TEST(CatalogReader, ProgressIsSentOnlyWhenThePercentChanges) {
  // Ten catalogs of equal size: each takes a tenth of the file.
  std::string file = FileHeader();
  std::string body;
  // Each catalog gets a distinct id and the same 40-character name, so all ten chunks are the same
  // length.
  for (int i = 0; i < 10; ++i) body += Chunk("cata", CatalogRecordBytes(i + 1, u"0123456789012345678901234567890123456789"));
  file += body;
  HDXDoc doc;
  fqx::FqxMemoryInputStream in(file);
  fqx::HeadlessBridge bridge;
  ProgressRecorder target;
  CatalogReader reader(doc, &in);
  // Progress goes through the headless bridge to the recorder's target id and must be set up
  // before Read.
  reader.SetProgress(&bridge, target.TargetId());
  ASSERT_TRUE(reader.Read().ok());
  ASSERT_FALSE(target.totals.empty());
  // Each recorded total is strictly above the one before it, so no percent is sent twice. The last
  // total must be 100.
  for (size_t i = 1; i < target.totals.size(); ++i) EXPECT_LT(target.totals[i - 1], target.totals[i]);
  EXPECT_EQ(target.totals.back(), 100);
}

}  // namespace
