/*
 * Tests the item edit functions that move an item's fields into ItemEditValues, check them and
 * write them back, plus their catalog property counterparts. The fixture builds a small catalog
 * under a Tokyo time zone and gives a plain file and a member of an archive the same read-only
 * attribute, the same update time and no creation time, so each test can compare how
 * ReadItemEditValues, CheckItemEditValues and ApplyItemEditValues treat plain and archived items.
 * Every edit starts from values read off the item, changes some fields, then checks or applies
 * them.
 */
#include "Catalog/ItemEdit.h"

#include <gtest/gtest.h>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogPropertyEdit.h"
#include "Catalog/HDXDoc.h"
#include "support/scoped_time_zone.h"

using namespace hdx;

namespace {

// root / docs (folder) / a.txt, root / b.zip (archive) / inner.txt
class ItemEditTest : public testing::Test {
 protected:
  // photos is added as a sibling folder of a.txt, so renaming a.txt to its name must clash.
  void SetUp() override {
    CatalogFolder* root = catalog.m_root.get();
    docs = Add<CatalogFolder>(root, L"docs");
    a = Add<CatalogItem>(docs, L"a.txt");
    sibling = Add<CatalogFolder>(docs, L"photos");
    zip = Add<CatalogFolder>(root, L"b.zip");
    zip->m_kind = ITEM_KIND_ARCHIVE;
    inner = Add<CatalogItem>(zip, L"inner.txt");
    for (CatalogItem* item : {a, inner}) {
      item->m_properties |= ITEM_PROP_ATTRIBUTES;
      item->m_attributes = 0x1 | 0x80;  // read-only, and a bit the boxes do not show
      item->m_updateTime = kTime;
      item->m_properties &= ~ITEM_PROP_CREATE_TIME;  // no creation time
    }
  }
  // The parent's child list owns the item; the returned raw pointer stays valid while the
  // fixture's catalog lives.
  template <class T>
  T* Add(CatalogFolder* parent, const wchar_t* name) {
    auto item = std::make_shared<T>();
    item->SetName(name);
    T* raw = item.get();
    parent->AddChild(item, catalog.NewItemId());
    return raw;
  }

  // 2024-07-01 03:04:05.678 UTC, 12:04:05 in Tokyo.
  static constexpr FILETIME kTime = 133642766456780000ULL;
  // Installed when the fixture is built, before SetUp, so every read and apply converts with this
  // zone.
  hdxtest::ScopedTimeZone zone{"Asia/Tokyo"};
  Catalog catalog;
  CatalogFolder *docs = nullptr, *sibling = nullptr, *zip = nullptr;
  CatalogItem *a = nullptr, *inner = nullptr;
};

TEST_F(ItemEditTest, Checks) {
  struct Case {
    const char* what;
    void (*edit)(ItemEditValues&);
    const wchar_t* message;
  };
  // An empty message means the values pass. inner.txt lives under b.zip, not in docs, so only
  // siblings are compared; digests must be exactly 8, 32, 40, 64 or 128 hex digits, so full-width
  // digits of the right length still fail, and the name is checked before any digest.
  const Case cases[] = {
      {"unchanged", [](ItemEditValues&) {}, L""},
      {"empty name", [](ItemEditValues& v) { v.name.clear(); }, L"名前がありません"},
      {"a sibling folder's name", [](ItemEditValues& v) { v.name = L"photos"; }, L"同じ名前が存在します"},
      {"a name further down is no sibling", [](ItemEditValues& v) { v.name = L"inner.txt"; }, L""},
      {"CRC32 of 7", [](ItemEditValues& v) { v.digests[0] = L"0123456"; }, L"ハッシュ値(CRC32)が不正です"},
      {"CRC32 of 8", [](ItemEditValues& v) { v.digests[0] = L"0123abCD"; }, L""},
      {"CRC32 not hex", [](ItemEditValues& v) { v.digests[0] = L"0123456g"; }, L"ハッシュ値(CRC32)が不正です"},
      {"MD5 of 31", [](ItemEditValues& v) { v.digests[1] = std::wstring(31, L'a'); }, L"ハッシュ値(MD5)が不正です"},
      {"SHA1 of 41", [](ItemEditValues& v) { v.digests[2] = std::wstring(41, L'a'); }, L"ハッシュ値(SHA1)が不正です"},
      {"SHA2-256 full-width digits",
       [](ItemEditValues& v) { v.digests[3] = std::wstring(64, L'\uFF10'); }, L"ハッシュ値(SHA2-256)が不正です"},
      {"SHA2-512 of 127", [](ItemEditValues& v) { v.digests[4] = std::wstring(127, L'0'); },
       L"ハッシュ値(SHA2-512)が不正です"},
      {"name checked before digests",
       [](ItemEditValues& v) {
         v.name.clear();
         v.digests[0] = L"x";
       },
       L"名前がありません"},
  };
  for (const Case& c : cases) {
    // Fresh values for each case, so one case's edit never carries into the next.
    ItemEditValues v = ReadItemEditValues(*a);
    c.edit(v);
    EXPECT_EQ(c.message, CheckItemEditValues(*a, v)) << c.what;
  }
}

TEST_F(ItemEditTest, ShowsUtcAsLocalAndArchiveTimesAsTheyAre) {
  const ItemEditValues plain = ReadItemEditValues(*a);
  EXPECT_TRUE(plain.update.present);
  EXPECT_EQ(12, plain.update.local.wHour);
  EXPECT_EQ(678, plain.update.local.wMilliseconds);
  const ItemEditValues archived = ReadItemEditValues(*inner);
  // The plain file's UTC time is shown converted to local time, while the archive member's stored
  // time is shown as it is, hour 3.
  EXPECT_EQ(3, archived.update.local.wHour);
  // Absent times show the pickers' zero, 1970-01-01 in local time.
  EXPECT_FALSE(plain.create.present);
  // The absent creation time reads as time zero converted to Tokyo time, nine hours ahead, hence
  // hour 9.
  EXPECT_EQ(1970, plain.create.local.wYear);
  EXPECT_EQ(9, plain.create.local.wHour);
}

TEST_F(ItemEditTest, StoresTimesOnlyWhenChanged) {
  // Untouched: the sub-second part survives.
  ItemEditValues v = ReadItemEditValues(*a);
  ApplyItemEditValues(*a, v);
  // Applying unchanged values rewrites nothing, so the 678 ms the pickers do not carry survive.
  EXPECT_EQ(kTime, a->m_updateTime);
  // 13:04:05 local is 04:04:05 UTC for a plain file ...
  v.update.local.wHour = 13;
  v.update.local.wMilliseconds = 0;
  ApplyItemEditValues(*a, v);
  // Setting the hour to 13 and the milliseconds to 0 removes 6,780,000 ticks of 100 ns and adds
  // 3600 * 10,000,000 ticks for the extra hour.
  EXPECT_EQ(kTime - 6780000 + 3600ULL * 10000000, a->m_updateTime);
  // ... and stays 13:04:05 for an item inside an archive.
  ItemEditValues w = ReadItemEditValues(*inner);
  w.update.local.wHour = 13;
  w.update.local.wMilliseconds = 0;
  ApplyItemEditValues(*inner, w);
  platform::SYSTEMTIME stored{};
  ASSERT_TRUE(platform::FileTimeToSystemTime(inner->m_updateTime, &stored));
  // An archive member stores the picked wall time unconverted, so reading the stored value back
  // still gives 13.
  EXPECT_EQ(13, stored.wHour);
  // Absent times stay absent whatever the pickers say.
  w.create.local.wYear = 2000;
  ApplyItemEditValues(*inner, w);
  // Neither the presence bit nor the value is set, however the create picker was changed.
  EXPECT_FALSE(inner->m_properties & ITEM_PROP_CREATE_TIME);
  EXPECT_EQ(0u, inner->m_createTime);
}

TEST_F(ItemEditTest, StoresNameAttributesDigestsAndComment) {
  ItemEditValues v = ReadItemEditValues(*a);
  EXPECT_TRUE(v.readOnly);
  v.name = L"renamed.txt";
  v.readOnly = false;
  v.hidden = true;
  v.digests[0] = L"0123ABCD";
  v.digests[1] = std::wstring(32, L'F');
  v.comment = L"メモ";
  ASSERT_EQ(L"", CheckItemEditValues(*a, v));
  ApplyItemEditValues(*a, v);
  EXPECT_EQ(L"renamed.txt", a->GetName());
  // Read-only cleared and hidden set give 0x2, while 0x80, which has no box, is kept as it was.
  EXPECT_EQ(0x2u | 0x80u, a->m_attributes);
  EXPECT_EQ(L"0123abcd", a->GetCrc32());  // stored lower-case
  EXPECT_EQ(std::wstring(32, L'f'), a->GetMd5());
  EXPECT_TRUE(a->m_properties & ITEM_PROP_COMMENT);
  EXPECT_EQ(L"メモ", a->GetComment());

  v = ReadItemEditValues(*a);
  v.digests[0].clear();
  v.comment.clear();
  ApplyItemEditValues(*a, v);
  // An emptied digest or comment clears its presence bit; the untouched MD5 keeps its own.
  EXPECT_FALSE(a->m_properties & ITEM_PROP_CRC32);
  EXPECT_FALSE(a->m_properties & ITEM_PROP_COMMENT);
  EXPECT_TRUE(a->m_properties & ITEM_PROP_MD5);
}

TEST_F(ItemEditTest, ItemWithoutAttributesIgnoresTheBoxes) {
  a->m_properties &= ~ITEM_PROP_ATTRIBUTES;
  ItemEditValues v = ReadItemEditValues(*a);
  EXPECT_FALSE(v.readOnly);
  v.system = true;
  ApplyItemEditValues(*a, v);
  // Without the attribute presence bit the boxes read false, and applying them leaves both the
  // stored bits and the presence bit unchanged.
  EXPECT_EQ(0x1u | 0x80u, a->m_attributes);
  EXPECT_FALSE(a->m_properties & ITEM_PROP_ATTRIBUTES);
}

TEST(CatalogPropertyEdit, AppliesValuesAndPresenceBits) {
  HDXDoc doc;
  const CatalogCategoryPtr music = doc.NewCategory();
  music->m_name = L"Music";
  doc.GetRootCategory()->AddChild(music);
  Catalog c;
  c.m_name = L"old";
  c.m_categoryId = music->m_id;
  c.m_properties &= ~CATALOG_PROP_COMMENT;  // erased in the catalog sheet
  c.m_comment = L"";
  // The path text of a category id; 0 and an unknown id both give empty text.
  EXPECT_EQ(L"Music", CategoryPathText(doc, c.m_categoryId));
  EXPECT_EQ(L"", CategoryPathText(doc, 0));
  EXPECT_EQ(L"", CategoryPathText(doc, 999));

  CatalogPropertyValues v = ReadCatalogPropertyValues(c);
  EXPECT_TRUE(v.hasCategory);
  v.name = L"";
  v.comment = L"back again";
  // The tag text holds an ideographic space, which is stored as an ordinary space.
  v.tags = L"a\u3000b";
  v.diskType = DISK_TYPE_REMOVABLE;
  // Captured before applying, so it still holds the old name afterwards.
  const CatalogModifyHint before = CatalogModifyHintBefore(c);
  ApplyCatalogPropertyValues(c, v);
  EXPECT_EQ(L"", c.m_name);  // an empty name is accepted
  // A non-empty comment turns the comment presence bit back on.
  EXPECT_TRUE(c.m_properties & CATALOG_PROP_COMMENT);
  EXPECT_EQ(L"a b", c.m_tag);
  EXPECT_TRUE(c.m_properties & CATALOG_PROP_TAG);
  EXPECT_EQ(DISK_TYPE_REMOVABLE, c.m_diskType);
  EXPECT_EQ(music->m_id, c.m_categoryId);
  EXPECT_EQ(L"old", before.oldName);

  v = ReadCatalogPropertyValues(c);
  v.hasCategory = false;
  v.tags.clear();
  ApplyCatalogPropertyValues(c, v);
  // Clearing hasCategory files the catalog under 0, and an emptied tag text clears the tag bit.
  EXPECT_EQ(0u, c.m_categoryId);
  EXPECT_FALSE(c.m_properties & CATALOG_PROP_TAG);
}

}  // namespace
