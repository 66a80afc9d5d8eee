/*
 * Pins down the exact order that SortItemsByColumn and SortItemsByOrderIndex give for small
 * hand-built lists, one rule per test. The rules cover folders ahead of files in both directions
 * for most columns, archives sorting among files, and unsigned sizes, times and order indexes.
 * They also cover missing values read as zero or empty, case folding for ASCII letters only, and
 * kinds that have no comparator. Items owns each test's items and hands out references so a test
 * can set fields. It renders every sort as the names joined by spaces, so each expectation reads
 * as one string.
 */
#include "Columns/ColumnSort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Columns/ColumnTestItems.h"

namespace {

using namespace hdx;
using coltest::MakeFile;
using coltest::MakeFolder;

// Owns the items of one test and sorts pointers to them.
class Items {
 public:
  // Files, archives and folders are added in call order, which is the order every sort starts
  // from.
  CatalogItem& File(const std::wstring& name) { return Add(MakeFile(name)); }
  CatalogItem& Archive(const std::wstring& name) { return Add(MakeFolder(name, ITEM_KIND_ARCHIVE)); }
  CatalogItem& Folder(const std::wstring& name) { return Add(MakeFolder(name)); }

  // The names after sorting by `kind`, joined by blanks.
  std::wstring SortedBy(int kind, bool ascending) {
    // A fresh pointer list is built on each call, so one sort never feeds the next.
    std::vector<CatalogItem*> list = Pointers();
    // EXPECT rather than ASSERT, because this helper returns a value and ASSERT needs a void
    // function.
    EXPECT_TRUE(SortItemsByColumn(list.data(), list.data() + list.size(), kind, ascending));
    return Names(list);
  }
  std::wstring SortedByOrderIndex(bool ascending) {
    std::vector<CatalogItem*> list = Pointers();
    SortItemsByOrderIndex(list.data(), list.data() + list.size(), ascending);
    return Names(list);
  }

 private:
  CatalogItem& Add(CatalogItemPtr item) {
    m_items.push_back(item);
    return *item;
  }
  std::vector<CatalogItem*> Pointers() const {
    std::vector<CatalogItem*> list;
    for (const auto& item : m_items) list.push_back(item.get());
    return list;
  }
  static std::wstring Names(const std::vector<CatalogItem*>& list) {
    std::wstring names;
    // Names are joined by single spaces with none before the first, so an empty list gives an
    // empty string.
    for (const CatalogItem* item : list) names += (names.empty() ? L"" : L" ") + item->m_name;
    return names;
  }

  // The shared pointers keep the items alive while the tests sort raw pointers to them.
  std::vector<CatalogItemPtr> m_items;
};

// The folder leads in both directions, while archive c falls after file a ascending and before it
// descending, just as a file would.
TEST(ColumnSort, FoldersComeFirstInBothDirectionsAndArchivesSortAsFiles) {
  Items items;
  items.File(L"a");
  items.Folder(L"b");
  items.Archive(L"c");
  EXPECT_EQ(items.SortedBy(COL_NAME, true), L"b a c");
  EXPECT_EQ(items.SortedBy(COL_NAME, false), L"b c a");
}

// The underscore (0x5F) sorting before "a" shows names fold to lower case. The non-ASCII letter
// sorts after "z" unfolded, and the high surrogate of the pair is a smaller 16-bit unit than the
// full-width letter.
TEST(ColumnSort, NamesFoldOnlyAToZThenCompareUnits) {
  Items items;
  items.File(L"B.txt");
  items.File(L"a.txt");
  items.File(L"_z.txt");
  items.File(L"\u00C4.txt");  // after every ASCII letter, unfolded
  items.File(L"\U0001F600");  // a surrogate pair sorts below U+E000 and up
  items.File(L"\uFF41");      // full-width a
  EXPECT_EQ(items.SortedBy(COL_NAME, true), L"_z.txt a.txt B.txt \u00C4.txt \U0001F600 \uFF41");
  EXPECT_EQ(items.SortedBy(COL_NAME, false), L"\uFF41 \U0001F600 \u00C4.txt B.txt a.txt _z.txt");
}

TEST(ColumnSort, SizesAreUnsigned64BitAndMissingSizesAreZero) {
  Items items;
  // The top bit is set, so only an unsigned comparison puts "huge" last ascending.
  items.File(L"huge").m_size = 0x8000000000000001ULL;
  items.File(L"five").m_size = 5;
  CatalogItem& none = items.File(L"none");
  none.m_size = 7;
  // With the size bit cleared the stored 7 is ignored and "none" sorts as size 0, below "five".
  none.m_properties &= ~ITEM_PROP_SIZE;
  // The folder is the smallest value only by chance; the descending order shows it still leads.
  items.Folder(L"dir").m_size = 1;
  EXPECT_EQ(items.SortedBy(COL_SIZE, true), L"dir none five huge");
  EXPECT_EQ(items.SortedBy(COL_SIZE, false), L"dir huge five none");
}

// The same check runs for both time columns, switching the property bit and the field together.
TEST(ColumnSort, TimesAreUnsigned64Bit) {
  for (int kind : {COL_UPDATETIME, COL_CREATETIME}) {
    Items items;
    CatalogItem& late = items.File(L"late");
    CatalogItem& early = items.File(L"early");
    CatalogItem& none = items.File(L"none");
    CatalogItem& dir = items.Folder(L"dir");
    uint32_t bit = kind == COL_UPDATETIME ? ITEM_PROP_UPDATE_TIME : ITEM_PROP_CREATE_TIME;
    // A pointer to member lets one body write whichever time field the kind sorts by.
    FILETIME CatalogItem::*field = kind == COL_UPDATETIME ? &CatalogItem::m_updateTime : &CatalogItem::m_createTime;
    late.*field = 0x8000000000000000ULL;
    early.*field = 1;
    none.*field = 2;
    dir.*field = 3;
    // "none" loses its bit, so its stored 2 counts as zero and it sorts below "early" at 1.
    for (CatalogItem* item : {&late, &early, &dir}) item->m_properties |= bit;
    none.m_properties &= ~bit;
    EXPECT_EQ(items.SortedBy(kind, true), L"dir none early late") << kind;
    EXPECT_EQ(items.SortedBy(kind, false), L"dir late early none") << kind;
  }
}

// With no folders-first rule, the folder without a digest sorts first ascending and last
// descending, as an empty value.
TEST(ColumnSort, DigestsAndCommentsHaveNoFoldersFirstRule) {
  Items items;
  items.Folder(L"dir");
  ASSERT_TRUE(items.File(L"md5").SetMd5(L"00000000000000000000000000000001"));
  ASSERT_TRUE(items.File(L"MD5").SetMd5(L"0000000000000000000000000000000A"));
  EXPECT_EQ(items.SortedBy(COL_MD5, true), L"dir md5 MD5");
  EXPECT_EQ(items.SortedBy(COL_MD5, false), L"MD5 md5 dir");

  Items commented;
  CatalogItem& dir = commented.Folder(L"dir");
  dir.SetComment(L"b");
  dir.m_properties |= ITEM_PROP_COMMENT;
  CatalogItem& file = commented.File(L"file");
  file.SetComment(L"A");
  file.m_properties |= ITEM_PROP_COMMENT;
  commented.File(L"bare").SetComment(L"z");  // bit clear: the empty text
  // Ascending runs empty, "A", "b", and descending reverses it exactly, so the folder gets no
  // place of its own.
  EXPECT_EQ(commented.SortedBy(COL_COMMENT, true), L"bare file dir");
  EXPECT_EQ(commented.SortedBy(COL_COMMENT, false), L"dir file bare");
}

// The ascending order is not numeric: 0x4, then 0x1, then 0x22, then 0x20, and finally 0x80 tied
// with the item whose bit is cleared.
TEST(ColumnSort, AttributesRunTheOtherWay) {
  Items items;
  auto withAttributes = [](CatalogItem& item, uint32_t bits) {
    item.m_attributes = bits;
    item.m_properties |= ITEM_PROP_ATTRIBUTES;
  };
  withAttributes(items.File(L"a"), 0x20);
  withAttributes(items.File(L"none"), 0x80);
  withAttributes(items.File(L"r"), 0x1);
  withAttributes(items.File(L"ah"), 0x22);
  withAttributes(items.File(L"s"), 0x4);
  withAttributes(items.Folder(L"dir"), 0x10);
  CatalogItem& unknown = items.File(L"unknown");
  unknown.m_attributes = 0x4;
  unknown.m_properties &= ~ITEM_PROP_ATTRIBUTES;
  std::wstring ascending = items.SortedBy(COL_ATTR, true);
  // "none" and "unknown" tie.
  EXPECT_EQ(ascending.substr(0, 13), L"dir s r ah a ");
  // The length, 25, holds for either order of the tied pair.
  EXPECT_EQ(ascending.size(), 25u);
  std::wstring descending = items.SortedBy(COL_ATTR, false);
  // Descending ends with the ascending head reversed, while the folder still leads.
  EXPECT_EQ(descending.substr(descending.size() - 8), L"a ah r s");
  EXPECT_EQ(descending.substr(0, 4), L"dir ");
}

// day is 86,400 seconds in the 100-nanosecond units of FILETIME. The expected orders are exact
// reverses, so the folder's three days count like any file's.
TEST(ColumnSort, ElapsedDaysMaySortBeforeZeroAndIgnoreFolders) {
  Items items;
  auto times = [](CatalogItem& item, FILETIME created, FILETIME updated) {
    item.m_createTime = created;
    item.m_updateTime = updated;
    item.m_properties |= ITEM_PROP_CREATE_TIME | ITEM_PROP_UPDATE_TIME;
  };
  const FILETIME day = 864000000000ULL;
  // Updated a day before creation gives -1 day, which sorts below zero.
  times(items.File(L"negative"), 10 * day, 9 * day);
  times(items.Folder(L"dir"), 10 * day, 13 * day);
  times(items.File(L"two"), 10 * day, 12 * day);
  CatalogItem& zero = items.File(L"zero");
  zero.m_createTime = day;
  zero.m_updateTime = 5 * day;
  // Without the creation bit the elapsed value is zero despite the four-day gap between the stored
  // times.
  zero.m_properties &= ~ITEM_PROP_CREATE_TIME;
  EXPECT_EQ(items.SortedBy(COL_ELAPSEDTIME, true), L"negative zero two dir");
  EXPECT_EQ(items.SortedBy(COL_ELAPSEDTIME, false), L"dir two zero negative");
}

// Descending puts the folder last, so order indexes have no folders-first rule.
TEST(ColumnSort, OrderIndexKeepsTheShellsOrderForFoldersAndFiles) {
  Items items;
  items.File(L"two").m_orderIndex = 2;
  items.Folder(L"zero").m_orderIndex = 0;
  items.File(L"one").m_orderIndex = 1;
  // Read as unsigned, -1 is the largest index.
  items.File(L"last").m_orderIndex = -1;  // unsigned: after every other
  EXPECT_EQ(items.SortedByOrderIndex(true), L"zero one two last");
  EXPECT_EQ(items.SortedByOrderIndex(false), L"last two one zero");
}

// For each number field, the folder leads both ways, -1 sorts below the missing record, and the
// missing record reads as zero.
TEST(ColumnSort, Mp3NumbersWithoutTheRecordAreZero) {
  struct Field {
    int kind;
    // A pointer to member lets one loop cover all six int fields.
    int CatalogExtensionMp3Tag::*field;
  };
  const Field fields[] = {
      {COL_MP3TAG_CHANNELS, &CatalogExtensionMp3Tag::Channels},
      {COL_MP3TAG_BITRATE, &CatalogExtensionMp3Tag::BitRate},
      {COL_MP3TAG_SAMPLERATE, &CatalogExtensionMp3Tag::SampleRate},
      {COL_MP3TAG_LENGTH, &CatalogExtensionMp3Tag::Length},
      {COL_MP3TAG_YEAR, &CatalogExtensionMp3Tag::Year},
      {COL_MP3TAG_TRACK, &CatalogExtensionMp3Tag::TrackNo},
  };
  for (const Field& f : fields) {
    Items items;
    (*coltest::AttachMp3Tag(items.File(L"big"))).*f.field = 1999;
    items.File(L"none");
    (*coltest::AttachMp3Tag(items.File(L"negative"))).*f.field = -1;
    (*coltest::AttachMp3Tag(items.Folder(L"dir"))).*f.field = 5000;
    EXPECT_EQ(items.SortedBy(f.kind, true), L"dir negative none big") << f.kind;
    EXPECT_EQ(items.SortedBy(f.kind, false), L"dir big none negative") << f.kind;
  }
}

// The text columns of extension records keep folders first, and an item without the record sorts
// as empty text.
TEST(ColumnSort, TextColumnsOfRecordsSortFoldersFirst) {
  Items items;
  auto codec = [](CatalogItem& item, const wchar_t* text) {
    auto record = std::make_shared<CatalogExtensionVideoCodec>();
    record->SetText(text);
    item.AddExtension(record);
  };
  codec(items.File(L"b"), L"mpeg");
  codec(items.File(L"a"), L"AVC");
  items.File(L"none");
  codec(items.Folder(L"dir"), L"zzz");
  EXPECT_EQ(items.SortedBy(COL_CODEC, true), L"dir none a b");
  EXPECT_EQ(items.SortedBy(COL_CODEC, false), L"dir b a none");

  Items tagged;
  coltest::AttachMp3Tag(tagged.File(L"x"))->SetArtist(L"beta");
  coltest::AttachMp3Tag(tagged.File(L"y"))->SetArtist(L"Alpha");
  tagged.Folder(L"dir");
  EXPECT_EQ(tagged.SortedBy(COL_MP3TAG_ARTIST, true), L"dir y x");
  EXPECT_EQ(tagged.SortedBy(COL_MP3TAG_ARTIST, false), L"dir x y");
}

TEST(ColumnSort, KindsWithoutComparatorLeaveTheRangeAlone) {
  // -1, 74 and the listed small kinds have no comparator; each must return false and leave the two
  // pointers unsorted.
  const int kNoComparator[] = {-1, 1, 2, 3, 4, 5, 6, 7, 9, COL_CATALOG, COL_PATH, 74};
  for (int kind : kNoComparator) {
    CatalogItemPtr b = MakeFile(L"b"), a = MakeFile(L"a");
    std::vector<CatalogItem*> list = {b.get(), a.get()};
    EXPECT_FALSE(HasItemComparator(kind)) << kind;
    EXPECT_FALSE(SortItemsByColumn(list.data(), list.data() + 2, kind, true)) << kind;
    EXPECT_EQ(list[0], b.get());
  }
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) {
    // The kinds with a comparator are 0, 8, 10 to 17, and 20 up to COLUMN_KIND_COUNT.
    bool expected = kind == 0 || kind == 8 || (kind >= 10 && kind <= 17) || kind >= 20;
    EXPECT_EQ(HasItemComparator(kind), expected) << kind;
  }
}

}  // namespace
