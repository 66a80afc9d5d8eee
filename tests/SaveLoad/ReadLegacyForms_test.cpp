// Older forms the reader still accepts, each built by hand as the old
// writers laid them out.
#include <gtest/gtest.h>

#include <functional>

#include "Catalog/CatalogExtension.h"
#include "CatalogBytes.h"
#include "CatalogFixtures.h"
#include "support/log_capture.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Returns the preset of the first catalog's "MakeCatalogPreset" extension, or null when no
// extension of that name and type is found, so a check can assert on it first; at(0) throws when
// no catalog was read, failing the case.
const MakeCatalogPreset* PresetOf(const HDXDoc& doc) {
  auto* e = dynamic_cast<CatalogExtensionMakeCatalogPreset*>(
      doc.m_catalogs.at(0)->FindExtension(L"MakeCatalogPreset").get());
  return e ? &e->m_preset : nullptr;
}

// Both at(0) calls throw on an empty list, so a case whose item was not read fails instead of
// touching nothing.
const CatalogItem& FirstItem(const HDXDoc& doc) { return *doc.m_catalogs.at(0)->m_root->Children().at(0); }

// CP932 bytes of "日本".
const std::string kNihonCp932 = "\x93\xFA\x96\x7B";

// The round-trip test runs the same check on the rewritten document, so every check must also hold
// for the current form.
struct LegacyCase {
  const char* name;
  std::string file;
  std::function<void(const HDXDoc&)> check;
};

std::vector<LegacyCase> LegacyCases() {
  std::vector<LegacyCase> cases;

  // 01.01: the catalog record has 88 bytes and its string area starts there.
  cases.push_back({"88-byte catalog record of 01.01",
                   FileHeader("0101") + Chunk("cata", CatalogRecordBytes(4, u"Old", 0, u"", true)),
                   [](const HDXDoc& doc) {
                     // Id 4 and "Old" are the values given to CatalogRecordBytes; disk type and
                     // tag must come out as HDD and empty.
                     const Catalog& c = *doc.m_catalogs.at(0);
                     EXPECT_EQ(c.m_name, L"Old");
                     EXPECT_EQ(c.m_id, 4u);
                     EXPECT_EQ(c.m_diskType, DISK_TYPE_HDD);
                     EXPECT_EQ(c.m_tag, L"");
                   }});

  // 01.02: "mkp2" carries the "mkps" fields, two ANSI strings, area at 40.
  {
    // Slots are offset and length pairs into the string area at 40 (two words, two 8-byte slots,
    // 16 zeros): InputFilter (0, 9) covers the 8 bytes of the quoted, comma-ended "*.txt" plus its
    // NUL, and ExcludeFilter (9, 0) is empty.
    Bytes own;
    own.U32(0x10FF).U32(3)        // bits 0-7 all set, bit 12 set but not read
        .U32(0).U32(9)            // InputFilter
        .U32(9).U32(0)            // ExcludeFilter
        .Zeros(16)
        .Raw("\"*.txt\",").U8(0);
    cases.push_back({"mkp2 of 01.02 in the mkps layout",
                     FileHeader("0102") + Chunk("cata", CatalogRecordBytes(1), Chunk("mkp2", own.Pad4())),
                     [](const HDXDoc& doc) {
                       const MakeCatalogPreset* p = PresetOf(doc);
                       ASSERT_TRUE(p);
                       // The stored quotes and trailing comma are stripped from the filter.
                       EXPECT_EQ(p->InputFilter, std::vector<std::wstring>{L"*.txt"});
                       EXPECT_EQ(p->FilterType, 3);
                       EXPECT_EQ(p->AutoEject, 1);          // bit 7
                       EXPECT_EQ(p->OptionOrderIndex, 0);   // bit 12 is beyond this form
                       // A field this form has no slot for keeps a default-constructed preset's
                       // value, unlike mkp4, where slots past its count come back empty.
                       EXPECT_EQ(p->ThumbImageExts, MakeCatalogPreset().ThumbImageExts);
                     }});
  }

  // "mkps": always ANSI, even in a UTF-16 file.
  {
    Bytes own;
    // Six words put the area at 24: InputFilter (0, 12) is two quoted entries, 11 bytes, plus a
    // NUL, the second entry being the first two bytes of kNihonCp932, which must come out as 日;
    // ExcludeFilter (12, 7) is the quoted "*.b" and its NUL.
    own.U32(0x02).U32(1).U32(0).U32(12).U32(12).U32(7).Raw("\"*.a\",\"\x93\xFA\",").U8(0).Raw("\"*.b\",").U8(0);
    // FileHeader() without an encoding argument gives a UTF-16 file; the ANSI case passes 1.
    cases.push_back({"mkps with ANSI strings", FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk("mkps", own.Pad4())),
                     [](const HDXDoc& doc) {
                       const MakeCatalogPreset* p = PresetOf(doc);
                       ASSERT_TRUE(p);
                       EXPECT_EQ(p->InputFilter, (std::vector<std::wstring>{L"*.a", L"日"}));
                       EXPECT_EQ(p->ExcludeFilter, std::vector<std::wstring>{L"*.b"});
                       EXPECT_EQ(p->HashCRC32, 1);
                     }});
  }

  // "mkp2" of 01.04: four UTF-16 slots and bits 0 to 11.
  {
    Bytes own;
    // The eight slot words pair as (0,0), (0,0), (0,8), (8,8): each string is three UTF-16 units
    // and a NUL, 8 bytes, so ThumbImageExts takes the area's first 8 bytes and ThumbVideoExts the
    // next 8.
    own.U32(0x1800).U32(0)          // bit 11 (OptionMp3Tag) and bit 12 (beyond)
        .U32(0).U32(0).U32(0).U32(0)
        .U32(0).U32(8).U32(8).U32(8)  // ThumbImageExts, ThumbVideoExts
        .Utf16(u"png").U16(0).Utf16(u"mkv").U16(0);
    cases.push_back({"mkp2 with four UTF-16 strings", FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk("mkp2", own)),
                     [](const HDXDoc& doc) {
                       const MakeCatalogPreset* p = PresetOf(doc);
                       ASSERT_TRUE(p);
                       EXPECT_EQ(p->ThumbImageExts, L"png");
                       EXPECT_EQ(p->ThumbVideoExts, L"mkv");
                       EXPECT_EQ(p->OptionMp3Tag, 1);
                       EXPECT_EQ(p->OptionOrderIndex, 0);
                       EXPECT_EQ(p->ThumbImage, 0);  // bit 8 clear
                     }});
  }

  // "mkp3": thumbnail numbers at 40, bits 12 and 13, area at 48.
  {
    Bytes own;
    // 0x3000 sets bits 12 and 13; two words and 32 zeros put the four u16 numbers at 40 as width,
    // height, count, interval, ending at 48.
    own.U32(0x3000).U32(0).Zeros(32).U16(200).U16(100).U16(5).U16(30);
    cases.push_back({"mkp3 with thumbnail numbers", FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk("mkp3", own)),
                     [](const HDXDoc& doc) {
                       const MakeCatalogPreset* p = PresetOf(doc);
                       ASSERT_TRUE(p);
                       EXPECT_EQ(p->ThumbWidth, 200);
                       EXPECT_EQ(p->ThumbHeight, 100);
                       EXPECT_EQ(p->ThumbCount, 5);
                       EXPECT_EQ(p->ThumbInterval, 30);
                       EXPECT_EQ(p->OptionOrderIndex, 1);
                       EXPECT_EQ(p->ThumbRebuild, 1);
                       EXPECT_EQ(p->ThumbMinWidth, 0);
                     }});
  }

  // "mkp4": slot count at 16, slots from 20; slots beyond the count are empty.
  {
    Bytes own;
    // Only bit 20 is set; the u16 values 64, 48, 2, 0 end at 16, where the count 2 sits; slot 1 is
    // (0, 14), the quoted "*.x", with a NUL, seven UTF-16 units.
    own.U32(1u << 20).U32(1).U16(64).U16(48).U16(2).U16(0).U32(2)
        .U32(0).U32(0).U32(0).U32(14)  // ExcludeFilter only
        .Utf16(u"\"*.x\",").U16(0).Pad4();
    cases.push_back({"mkp4 with two slots", FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk("mkp4", own)),
                     [](const HDXDoc& doc) {
                       const MakeCatalogPreset* p = PresetOf(doc);
                       ASSERT_TRUE(p);
                       EXPECT_EQ(p->ExcludeFilter, std::vector<std::wstring>{L"*.x"});
                       EXPECT_EQ(p->ThumbWidth, 64);
                       EXPECT_EQ(p->ArchiveOptionExif, 1);  // bit 20
                       EXPECT_EQ(p->ThumbImageExts, L"");   // beyond the count
                       EXPECT_EQ(p->OptionMp3TagExts, L"");
                     }});
  }

  // A version-1 item record: no property word, name at 56 + offset.
  {
    Bytes record;
    // Four u32, three u64 whose middle one (22) the check takes as the update time, a u32, the
    // size 7 stored high half first and attributes 0x21 make 56 bytes before the name; the fourth
    // word, 6, is the length of "v1" in UTF-16 with its NUL.
    record.U32(9).U32(0).U32(0).U32(6).U64(11).U64(22).U64(33).U32(0).U64HighFirst(7).U32(0x21).Utf16(u"v1").U16(0).Pad4();
    cases.push_back({"version-1 item record",
                     FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk("file", record)), [](const HDXDoc& doc) {
                       const CatalogItem& item = FirstItem(doc);
                       EXPECT_EQ(item.GetName(), L"v1");
                       // With no property word, the item gets the properties of a new item.
                       EXPECT_EQ(item.m_properties, kNewItemProperties);
                       EXPECT_EQ(item.GetSize(), 7u);
                       EXPECT_EQ(item.GetUpdateTime(), 22u);
                       EXPECT_EQ(item.GetAttributes(), 0x21u);
                     }});
  }

  // "md5": the digest without type or length.
  cases.push_back({"md5 chunk",
                   FileHeader() + Chunk("cata", CatalogRecordBytes(1),
                                        Chunk("file", ItemRecordBytes(0, u"m"), Chunk("md5", "0123456789abcdef0123456789abcdef"))),
                   [](const HDXDoc& doc) { EXPECT_EQ(FirstItem(doc).GetMd5(), L"0123456789abcdef0123456789abcdef"); }});

  // An ANSI file: texts in CP932, "vic2" still UTF-16.
  {
    Bytes record;
    // Strings here are single-byte: the name's length 5 is the four CP932 bytes and their NUL.
    record.Zeros(40).U32(1).U32(0).U32(1).U32(0).U32(0).U32(5).Zeros(24).U32(0).U32(0).U32(0).Raw(kNihonCp932).U8(0).Pad4();
    Bytes item;
    item.U32(1).U32(0).U32(4).U32(4).Zeros(24).U32(0).U64HighFirst(0).U32(0).U32(0x3F).Raw("ab").U8(0).Pad4();
    // The comment slot (0, 5) is again four CP932 bytes and a NUL; vic2 stays UTF-16, its first
    // slot (0, 8) holding "MKV" and a NUL; mp3t's slot (0, 3) is "Ti" and its NUL after 56 zeros.
    const std::string children =
        Chunk("comm", Bytes().U32(0).U32(5).Raw(kNihonCp932).U8(0).Pad4()) +
        Chunk("vic2", Bytes().U32(0).U32(8).U32(8).U32(0).U32(8).U32(0).U32(8).U32(0).Utf16(u"MKV").U16(0)) +
        Chunk("mp3t", Bytes().U32(0).U32(3).Zeros(56).Raw("Ti").U8(0).Pad4());
    cases.push_back({"ANSI file", FileHeader("0104", 1) + Chunk("cata", record, Chunk("file", item, children)),
                     [](const HDXDoc& doc) {
                       EXPECT_EQ(doc.m_catalogs.at(0)->m_name, L"日本");
                       const CatalogItem& f = FirstItem(doc);
                       EXPECT_EQ(f.GetName(), L"ab");
                       EXPECT_EQ(f.GetComment(), L"日本");
                       auto* codec = dynamic_cast<CatalogExtensionVideoCodec2*>(f.FindExtension(L"VideoCodec2").get());
                       ASSERT_TRUE(codec);
                       EXPECT_EQ(codec->m_container, L"MKV");
                       auto* mp3 = dynamic_cast<CatalogExtensionMp3Tag*>(f.FindExtension(L"Mp3Tag").get());
                       ASSERT_TRUE(mp3);
                       EXPECT_EQ(mp3->GetTrack(), L"Ti");
                     }});
  }
  return cases;
}

TEST(CatalogReaderLegacy, ReadsEveryOlderForm) {
  for (const LegacyCase& c : LegacyCases()) {
    SCOPED_TRACE(c.name);
    HDXDoc doc;
    LogCapture log;
    const CatalogFileStatus status = ReadFromBytes(doc, c.file);
    // The wide status line is copied into a std::string only to show it on failure.
    ASSERT_TRUE(status.ok()) << std::string(status.line.begin(), status.line.end());
    EXPECT_TRUE(log.Errors().empty());
    c.check(doc);
  }
}

TEST(CatalogReaderLegacy, AFailedMkpsStringIsLoggedAndLeftEmpty) {
  Bytes own;
  // InputFilter's slot is (0, 200) while the chunk holds 24 bytes.
  own.U32(0).U32(0).U32(0).U32(200).U32(0).U32(0);  // InputFilter runs past the chunk
  HDXDoc doc;
  LogCapture log;
  // The read still succeeds: a bad mkps string is logged and left empty, not a rejection of the
  // file.
  ASSERT_TRUE(ReadFromBytes(doc, FileHeader() + Chunk("cata", CatalogRecordBytes(1), Chunk("mkps", own))).ok());
  EXPECT_EQ(log.Errors(),
            std::vector<std::wstring>{L"Illegal make catalog preset chunk. (Invalid filter input string length)"});
  ASSERT_TRUE(PresetOf(doc));
  EXPECT_TRUE(PresetOf(doc)->InputFilter.empty());
}

// Read, written, read again: the same check must pass, and the second write must equal the first
// byte for byte, so the form reached after one save is stable.
TEST(CatalogReaderLegacy, OldFilesAreWrittenBackInTheCurrentForm) {
  for (const LegacyCase& c : LegacyCases()) {
    SCOPED_TRACE(c.name);
    HDXDoc first;
    ASSERT_TRUE(ReadFromBytes(first, c.file).ok());
    const std::string written = WriteToBytes(first);
    HDXDoc second;
    ASSERT_TRUE(ReadFromBytes(second, written).ok());
    c.check(second);
    EXPECT_EQ(WriteToBytes(second), written);
  }
}

}  // namespace
