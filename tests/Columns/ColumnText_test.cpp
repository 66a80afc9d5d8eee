/*
 * Checks ColumnText, GetItemSizeText and FormatFileTime. The tests cover which column kinds give
 * text at all, and how presence bits, item kinds and the show-folder-size switch choose between a
 * value, "-", "<DIR>" or empty text. They also cover the formats of sizes, attributes, times,
 * elapsed days and codec and MP3 fields. SmallTree builds a catalog with a folder, a file and an
 * archive holding a file, for the path, catalog-name and in-archive time tests. Every test runs in
 * ColumnTextTest, which fixes the time zone and turns the folder-size switch back off on teardown.
 */
#include "Columns/ColumnText.h"

#include <gtest/gtest.h>

#include "Columns/ColumnTestItems.h"
#include "support/scoped_time_zone.h"

namespace {

using namespace hdx;
using coltest::MakeFile;
using coltest::MakeFolder;
using coltest::Time;

// root / docs / a.txt, root / docs / pics.zip / inner.jpg
struct SmallTree {
  // The tree's nodes are reached through the raw pointers kept below.
  Catalog catalog;
  CatalogFolder* docs;
  CatalogItem* a;
  CatalogFolder* zip;
  CatalogItem* inner;
  SmallTree() {
    catalog.m_name = L"Disc 7";
    auto d = MakeFolder(L"docs");
    docs = d.get();
    // Each raw pointer is taken from its shared pointer before that shared pointer is handed to
    // AddChild, and each child gets a fresh id from the catalog.
    catalog.m_root->AddChild(d, catalog.NewItemId());
    auto fa = MakeFile(L"a.txt");
    a = fa.get();
    docs->AddChild(fa, catalog.NewItemId());
    auto z = MakeFolder(L"pics.zip", ITEM_KIND_ARCHIVE);
    zip = z.get();
    docs->AddChild(z, catalog.NewItemId());
    auto fi = MakeFile(L"inner.jpg");
    inner = fi.get();
    zip->AddChild(fi, catalog.NewItemId());
  }
};

class ColumnTextTest : public ::testing::Test {
 protected:
  // SetShowFolderSizeText keeps its setting past the test that set it, so the fixture restores the
  // off state after each test.
  ~ColumnTextTest() override { SetShowFolderSizeText(false); }
  hdxtest::ScopedTimeZone m_zone;  // Asia/Tokyo
};

TEST_F(ColumnTextTest, KindsWithoutItemTextAndNullItemsGiveEmptyText) {
  SmallTree tree;
  tree.a->m_properties |= ITEM_PROP_COMMENT;
  tree.a->SetComment(L"x");
  // Kinds out of range and the small kinds with no item text all give empty text, even when the
  // item has a comment.
  for (int kind : {-1, 74, 1000, 1, 2, 3, 4, 5, 6, 7, 9}) EXPECT_EQ(ColumnText(tree.a, kind), L"") << kind;
  // A null item gives empty text for every kind rather than failing.
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) EXPECT_EQ(ColumnText(nullptr, kind), L"") << kind;
}

TEST_F(ColumnTextTest, NameCommentAndDigestsFollowTheirPresenceBits) {
  SmallTree tree;
  CatalogItem& a = *tree.a;
  // The comment text is set, but until its property bit is set the column stays empty.
  a.SetComment(L"note");
  ASSERT_TRUE(a.SetMd5(L"0123456789ABCDEF0123456789abcdef"));
  ASSERT_TRUE(a.SetCrc32(L"DEADBEEF"));
  EXPECT_EQ(ColumnText(&a, COL_NAME), L"a.txt");
  EXPECT_EQ(ColumnText(&a, COL_COMMENT), L"");
  a.m_properties |= ITEM_PROP_COMMENT;
  EXPECT_EQ(ColumnText(&a, COL_COMMENT), L"note");
  // The digest is stored in mixed case and shown in lower case, as is the CRC32.
  EXPECT_EQ(ColumnText(&a, COL_MD5), L"0123456789abcdef0123456789abcdef");
  EXPECT_EQ(ColumnText(&a, COL_CRC32), L"deadbeef");
  EXPECT_EQ(ColumnText(&a, COL_SHA1), L"");
  EXPECT_EQ(ColumnText(&a, COL_SHA2_256), L"");
  EXPECT_EQ(ColumnText(&a, COL_SHA2_512), L"");
  // Clearing the name bit hides the name while it is still stored.
  a.m_properties &= ~ITEM_PROP_NAME;
  EXPECT_EQ(ColumnText(&a, COL_NAME), L"");
}

TEST_F(ColumnTextTest, CatalogNameAndPathInsideTheCatalog) {
  SmallTree tree;
  EXPECT_EQ(ColumnText(tree.inner, COL_CATALOG), L"Disc 7");
  // The path is relative to the catalog root, joined with '/', and passes through the archive like
  // a folder.
  EXPECT_EQ(ColumnText(tree.inner, COL_PATH), L"docs/pics.zip/inner.jpg");
  EXPECT_EQ(ColumnText(tree.docs, COL_PATH), L"docs");
  // An item outside any catalog has no catalog name.
  CatalogItem loose;
  EXPECT_EQ(ColumnText(&loose, COL_CATALOG), L"");
}

TEST_F(ColumnTextTest, SizeTexts) {
  struct Case {
    const char* name;
    int kind;
    uint32_t properties;
    uint64_t size;
    bool showFolderSize;
    const wchar_t* text;
  };
  // A summed folder size needs the folder-size bit, and its number also needs the size bit.
  const uint32_t kSize = ITEM_PROP_SIZE, kFolderSize = ITEM_PROP_FOLDER_SIZE | ITEM_PROP_SIZE;
  // Files and archives show grouped numbers or "-" without the bit. A folder shows "<DIR>" unless
  // the switch is on and it is summed, then its size in parentheses, and "(0)" when only the
  // folder-size bit is set. A catalog row shows nothing.
  const Case cases[] = {
      {"file", ITEM_KIND_FILE, kSize, 1234567, false, L"1,234,567"},
      {"small file", ITEM_KIND_FILE, kSize, 999, false, L"999"},
      {"empty file", ITEM_KIND_FILE, kSize, 0, false, L"0"},
      {"largest size", ITEM_KIND_FILE, kSize, UINT64_MAX, false, L"18,446,744,073,709,551,615"},
      {"file without size", ITEM_KIND_FILE, 0, 5, false, L"-"},
      {"archive", ITEM_KIND_ARCHIVE, kSize, 4096, false, L"4,096"},
      {"folder", ITEM_KIND_FOLDER, kFolderSize, 1234, false, L"<DIR>"},
      {"folder, sizes shown", ITEM_KIND_FOLDER, kFolderSize, 1234, true, L"(1,234)"},
      {"folder not summed", ITEM_KIND_FOLDER, kSize, 1234, true, L"<DIR>"},
      {"folder summed without size", ITEM_KIND_FOLDER, ITEM_PROP_FOLDER_SIZE, 1234, true, L"(0)"},
      {"catalog row", ITEM_KIND_CATALOG_ROW, kSize, 10, true, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogItem item;
    item.m_kind = c.kind;
    item.m_properties = c.properties;
    item.m_size = c.size;
    SetShowFolderSizeText(c.showFolderSize);
    EXPECT_EQ(ColumnText(&item, COL_SIZE), c.text);
    // Both entry points must give the same text for every case.
    EXPECT_EQ(GetItemSizeText(&item), c.text);
  }
}

TEST_F(ColumnTextTest, AttributeTexts) {
  struct Case {
    int kind;
    uint32_t properties;
    uint32_t attributes;
    const wchar_t* text;
  };
  // Folders and catalog rows give empty text whatever their bits, a file without the attribute bit
  // gives "-", and 0x80 alone gives empty text.
  const Case cases[] = {
      {ITEM_KIND_FILE, ITEM_PROP_ATTRIBUTES, 0x21, L"ar"},      {ITEM_KIND_FILE, ITEM_PROP_ATTRIBUTES, 0x27, L"ahrs"},
      {ITEM_KIND_FILE, ITEM_PROP_ATTRIBUTES, 0x6, L"hs"},       {ITEM_KIND_FILE, ITEM_PROP_ATTRIBUTES, 0x80, L""},
      {ITEM_KIND_FOLDER, ITEM_PROP_ATTRIBUTES, 0x10, L""},      {ITEM_KIND_FILE, 0, 0x21, L"-"},
      {ITEM_KIND_CATALOG_ROW, ITEM_PROP_ATTRIBUTES, 0x21, L""},
  };
  for (const Case& c : cases) {
    CatalogItem item;
    item.m_kind = c.kind;
    item.m_properties = c.properties;
    item.m_attributes = c.attributes;
    EXPECT_EQ(ColumnText(&item, COL_ATTR), c.text) << std::hex << c.attributes;
  }
}

// The file and the archive are shown in local time, while the file inside the archive shows its
// stored time unconverted.
TEST_F(ColumnTextTest, TimesAreLocalExceptInsideArchives) {
  SmallTree tree;
  const FILETIME utc = Time(2020, 1, 2, 3, 4, 59);
  for (CatalogItem* item : {tree.a, static_cast<CatalogItem*>(tree.zip), tree.inner}) {
    item->m_updateTime = utc;
    item->m_createTime = utc;
    item->m_properties |= ITEM_PROP_UPDATE_TIME | ITEM_PROP_CREATE_TIME;
  }
  // Tokyo is nine hours ahead; seconds are not shown.
  EXPECT_EQ(ColumnText(tree.a, COL_UPDATETIME), L"2020/01/02 12:04");
  EXPECT_EQ(ColumnText(tree.a, COL_CREATETIME), L"2020/01/02 12:04");
  EXPECT_EQ(ColumnText(tree.zip, COL_UPDATETIME), L"2020/01/02 12:04");
  EXPECT_EQ(ColumnText(tree.zip, COL_CREATETIME), L"2020/01/02 12:04");
  // The item inside the archive shows 03:04, the UTC value itself.
  EXPECT_EQ(ColumnText(tree.inner, COL_UPDATETIME), L"2020/01/02 03:04");
  EXPECT_EQ(ColumnText(tree.inner, COL_CREATETIME), L"2020/01/02 03:04");

  tree.a->m_properties &= ~(ITEM_PROP_UPDATE_TIME | ITEM_PROP_CREATE_TIME);
  EXPECT_EQ(ColumnText(tree.a, COL_UPDATETIME), L"-");
  EXPECT_EQ(ColumnText(tree.a, COL_CREATETIME), L"-");
  // FormatFileTime formats the value as given, with no conversion to local time.
  EXPECT_EQ(FormatFileTime(utc), L"2020/01/02 03:04");
}

// Elapsed days are update minus creation with two decimals; 36 hours gives 1.50, and swapping the
// times gives -1.50.
TEST_F(ColumnTextTest, ElapsedDaysWithTwoDecimals) {
  struct Case {
    FILETIME created, updated;
    uint32_t properties;
    const wchar_t* text;
  };
  const uint32_t both = ITEM_PROP_CREATE_TIME | ITEM_PROP_UPDATE_TIME;
  const Case cases[] = {
      {Time(2020, 1, 1, 0, 0), Time(2020, 1, 2, 12, 0), both, L"1.50"},
      {Time(2020, 1, 2, 12, 0), Time(2020, 1, 1, 0, 0), both, L"-1.50"},
      {Time(2020, 1, 1, 0, 0), Time(2020, 1, 1, 0, 0), both, L"0.00"},
      {Time(2020, 1, 1, 0, 0), Time(2021, 1, 1, 0, 0), ITEM_PROP_UPDATE_TIME, L"0.00"},
  };
  for (const Case& c : cases) {
    CatalogItem item;
    item.m_createTime = c.created;
    item.m_updateTime = c.updated;
    item.m_properties = c.properties;
    EXPECT_EQ(ColumnText(&item, COL_ELAPSEDTIME), c.text);
  }
}

TEST_F(ColumnTextTest, CodecTexts) {
  CatalogItem item;
  // With no codec records every codec column is empty.
  for (int kind = COL_CODEC; kind <= COL_CODEC_EXTRA; ++kind) EXPECT_EQ(ColumnText(&item, kind), L"");

  auto codec = std::make_shared<CatalogExtensionVideoCodec>();
  codec->SetText(L"H.264 1920x1080");
  item.AddExtension(codec);
  auto codec2 = std::make_shared<CatalogExtensionVideoCodec2>();
  codec2->m_container = L"MPEG-4";
  // Only the first video entry is shown, and nothing fills the extra column.
  codec2->m_video = {L"AVC", L"second"};
  codec2->m_audio = {L"AAC"};
  item.AddExtension(codec2);
  EXPECT_EQ(ColumnText(&item, COL_CODEC), L"H.264 1920x1080");
  EXPECT_EQ(ColumnText(&item, COL_CODEC_CONTAINER), L"MPEG-4");
  EXPECT_EQ(ColumnText(&item, COL_CODEC_VIDEO), L"AVC");
  EXPECT_EQ(ColumnText(&item, COL_CODEC_AUDIO), L"AAC");
  EXPECT_EQ(ColumnText(&item, COL_CODEC_EXTRA), L"");
}

TEST_F(ColumnTextTest, Mp3TextsWithoutTheRecordAreEmpty) {
  CatalogItem item;
  // Every MP3 column is empty when the item has no tag record.
  for (int kind = COL_MP3TAG_TRACKNAME; kind <= COL_MP3TAG_TRACK; ++kind) EXPECT_EQ(ColumnText(&item, kind), L"");
}

TEST_F(ColumnTextTest, Mp3TextsOfTheRecord) {
  CatalogItem item;
  auto tag = coltest::AttachMp3Tag(item);
  tag->SetTrack(L"Song");
  tag->SetArtist(L"Band");
  tag->SetAlbum(L"Album");
  tag->SetComment(L"Note");
  tag->SetGenre(L"Rock");
  // Channels of 0 still shows "0", unlike Year and TrackNo of 0 below.
  tag->Channels = 0;
  tag->BitRate = 320;
  tag->SampleRate = 44100;
  EXPECT_EQ(ColumnText(&item, COL_MP3TAG_TRACKNAME), L"Song");
  EXPECT_EQ(ColumnText(&item, COL_MP3TAG_ARTIST), L"Band");
  EXPECT_EQ(ColumnText(&item, COL_MP3TAG_ALBUM), L"Album");
  EXPECT_EQ(ColumnText(&item, COL_MP3TAG_COMMENT), L"Note");
  EXPECT_EQ(ColumnText(&item, COL_MP3TAG_GENRE), L"Rock");
  EXPECT_EQ(ColumnText(&item, COL_MP3TAG_CHANNELS), L"0");
  EXPECT_EQ(ColumnText(&item, COL_MP3TAG_BITRATE), L"320");
  EXPECT_EQ(ColumnText(&item, COL_MP3TAG_SAMPLERATE), L"44100");

  struct Number {
    int CatalogExtensionMp3Tag::*field;
    int kind;
    int value;
    const wchar_t* text;
  };
  // Lengths under an hour show as m:ss, and from 3600 seconds on as h:mm:ss; 3725 is 1 hour, 2
  // minutes and 5 seconds, giving "1:02:05". Years up to 1600 and track numbers of 0 or less give
  // empty text.
  const Number numbers[] = {
      {&CatalogExtensionMp3Tag::Length, COL_MP3TAG_LENGTH, 0, L"0:00"},
      {&CatalogExtensionMp3Tag::Length, COL_MP3TAG_LENGTH, 59, L"0:59"},
      {&CatalogExtensionMp3Tag::Length, COL_MP3TAG_LENGTH, 61, L"1:01"},
      {&CatalogExtensionMp3Tag::Length, COL_MP3TAG_LENGTH, 3599, L"59:59"},
      {&CatalogExtensionMp3Tag::Length, COL_MP3TAG_LENGTH, 3600, L"1:00:00"},
      {&CatalogExtensionMp3Tag::Length, COL_MP3TAG_LENGTH, 3725, L"1:02:05"},
      {&CatalogExtensionMp3Tag::Length, COL_MP3TAG_LENGTH, 36000 + 59, L"10:00:59"},
      {&CatalogExtensionMp3Tag::Year, COL_MP3TAG_YEAR, 1600, L""},
      {&CatalogExtensionMp3Tag::Year, COL_MP3TAG_YEAR, 1601, L"1601"},
      {&CatalogExtensionMp3Tag::Year, COL_MP3TAG_YEAR, 0, L""},
      {&CatalogExtensionMp3Tag::TrackNo, COL_MP3TAG_TRACK, 0, L""},
      {&CatalogExtensionMp3Tag::TrackNo, COL_MP3TAG_TRACK, -3, L""},
      {&CatalogExtensionMp3Tag::TrackNo, COL_MP3TAG_TRACK, 12, L"12"},
  };
  for (const Number& n : numbers) {
    (*tag).*n.field = n.value;
    EXPECT_EQ(ColumnText(&item, n.kind), n.text) << n.kind << " " << n.value;
  }
}

}  // namespace
