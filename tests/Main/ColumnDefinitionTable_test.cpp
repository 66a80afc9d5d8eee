/*
 * Pins down the static column table: rows indexed by kind, unique ASCII keys, a split between
 * catalog and item lists, groups that follow the submenus, and exact lookup by key. Each loop
 * walks all COLUMN_KIND_COUNT rows, so a row added or moved must keep these rules and update the
 * count of 74.
 */
#include "Main/ColumnDefinitionTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ColumnDefinitionTable, RowsAreInKindOrderWithUniqueAsciiKeys) {
  std::set<std::wstring> keys;
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) {
    const ColumnDefinition& def = ColumnDefinitionTable[kind];
    SCOPED_TRACE(kind);
    EXPECT_EQ(def.m_kind, kind);
    EXPECT_TRUE(def.m_enabled);
    ASSERT_NE(def.m_key, nullptr);
    ASSERT_NE(def.m_label, nullptr);
    std::wstring key = def.m_key;
    EXPECT_FALSE(key.empty());
    // Keys must stay ASCII, every character below 0x80, while labels may carry Japanese text.
    for (wchar_t c : key) EXPECT_LT(static_cast<unsigned>(c), 0x80u);
    // set::insert reports false in .second for a key already present, which is how a repeated key
    // is caught.
    EXPECT_TRUE(keys.insert(key).second) << "duplicate key";
    EXPECT_GE(def.m_group, COLUMN_GROUP_STANDARD);
    EXPECT_LE(def.m_group, COLUMN_GROUP_EXIF_GPS);
  }
  // Checked after the loop, so a change in the number of kinds fails here even when every row
  // passes.
  EXPECT_EQ(COLUMN_KIND_COUNT, 74);
}

TEST(ColumnDefinitionTable, CatalogColumnsAreKindsZeroToNineAndItemColumnsTheRest) {
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) {
    const ColumnDefinition& def = ColumnDefinitionTable[kind];
    SCOPED_TRACE(kind);
    EXPECT_EQ(def.m_forCatalogs, kind <= 9);
    // Kinds 0, 1 and 8 sit in both kinds of list, kinds 2 to 7 and 9 only in catalog lists, and
    // kinds from 10 on only in item lists.
    EXPECT_EQ(def.m_forItems, kind == 0 || kind == 1 || kind == 8 || kind >= 10);
  }
}

TEST(ColumnDefinitionTable, GroupsFollowTheSubmenus) {
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) {
    int expected = COLUMN_GROUP_STANDARD;
    // Later ifs override earlier ones, so the last range that holds the kind decides the group,
    // and every kind from COL_EXIF_GPS_VERSION up is GPS.
    if (kind >= COL_MD5 && kind <= COL_SHA2_512) expected = COLUMN_GROUP_HASH;
    if (kind >= COL_MP3TAG_TRACKNAME && kind <= COL_MP3TAG_TRACK) expected = COLUMN_GROUP_SOUND;
    if (kind >= COL_EXIF_VERSION && kind <= COL_EXIF_COMMENT) expected = COLUMN_GROUP_EXIF;
    if (kind >= COL_EXIF_GPS_VERSION) expected = COLUMN_GROUP_EXIF_GPS;
    EXPECT_EQ(ColumnDefinitionTable[kind].m_group, expected) << kind;
  }
  const std::wstring labels[] = {L"標準", L"ハッシュ", L"サウンド", L"Exif", L"Exif GPS"};
  for (int g = 0; g < COLUMN_GROUP_COUNT; ++g) EXPECT_EQ(ColumnGroupLabels[g], labels[g]);
}

TEST(ColumnDefinitionTable, KeysAndLabelsOfSampleRows) {
  struct Row {
    int kind;
    const wchar_t* key;
    const wchar_t* label;
  };
  const Row rows[] = {
      {COL_NAME, L"Name", L"名前"},
      {COL_VOLUMESN, L"VolumeSN", L"シリアル番号"},
      {COL_SHA1, L"SHA1", L"Sha1"},
      {COL_SHA2_512, L"SHA2_512", L"Sha512"},
      {COL_CATALOG, L"CATALOG", L"カタログ"},
      {COL_PATH, L"PATH", L"パス"},
      {COL_CODEC_CONTAINER, L"Codec_Container", L"コンテナ(動画コーデック)"},
      {COL_MP3TAG_SAMPLERATE, L"Mp3Tag_SampleRate", L"サンプリング数(ID3)"},
      {COL_EXIF_HEIGHT, L"Exif_Height", L"高さ(JPEG)"},
      {COL_EXIF_IMAGEHEIGHT, L"Exif_ImageHeight", L"高さ(EXIF)"},
      {COL_EXIF_WHITEBALANCE, L"Exif_WhiteBalance", L"ホワイトバランス(EXIF)"},
      {COL_EXIF_GPS_VERSION, L"Exif_GPS_Version", L"GPS バージョン(EXIF)"},
      {COL_EXIF_GPS_MAPDATUM, L"Exif_GPS_MapDatum", L"GPS 測地系(EXIF)"},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(ColumnDefinitionTable[row.kind].m_key, row.key);
    EXPECT_STREQ(ColumnDefinitionTable[row.kind].m_label, row.label);
  }
}

// Only the exact key matches: a change of case, a trailing space or an empty key gives -1.
TEST(ColumnDefinitionTable, LookupByKeyIsExactAndCaseSensitive) {
  EXPECT_EQ(FindColumnKindByKey(L"Name"), COL_NAME);
  EXPECT_EQ(FindColumnKindByKey(L"CATALOG"), COL_CATALOG);
  EXPECT_EQ(FindColumnKindByKey(L"Exif_GPS_MapDatum"), COL_EXIF_GPS_MAPDATUM);
  EXPECT_EQ(FindColumnKindByKey(L"name"), -1);
  EXPECT_EQ(FindColumnKindByKey(L"Catalog"), -1);
  EXPECT_EQ(FindColumnKindByKey(L"Name "), -1);
  EXPECT_EQ(FindColumnKindByKey(L""), -1);
}

}  // namespace
