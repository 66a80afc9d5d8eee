/*
 * Checks, over a pool of items holding odd and malformed values, that every column comparator from
 * ColumnSort.h is a strict weak ordering in both directions and that items with equal keys compare
 * false both ways. It also checks that SortItemsByColumn and SortItemsByOrderIndex keep every
 * pointer and leave a list in the order of the matching comparator. VariedItems builds the pool
 * from a generator with a fixed seed, so each run sees the same items. AllComparators pairs each
 * comparator with the column kind that SortItemsByColumn takes, and every test is driven from
 * these two helpers. The last test repeats the order check on about 140,000 shuffled pointers full
 * of ties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Columns/ColumnSort.h"
#include "Columns/ColumnTestItems.h"

namespace {

using namespace hdx;
using coltest::ExifValues;
using coltest::ExpectStrictWeakOrdering;
using coltest::MakeFile;
using coltest::MakeFolder;
using coltest::WithExif;

// Items of every shape the comparators meet, malformed EXIF values included.
std::vector<CatalogItemPtr> VariedItems() {
  // The fixed seed makes the pool identical on every run, so a failure reproduces; changing the
  // seed or the order of the pick calls below changes every item.
  std::mt19937 random(20240611);
  // pick(n) reduces the unsigned output modulo n, so pick(3) yields 0, 1 or 2; the small bias of
  // the modulo does not matter for these tests.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // The case pair, the empty name and the letter outside ASCII produce ties and near-ties under
  // case folding.
  const wchar_t* names[] = {L"a", L"A", L"b", L"_", L"\u00E9", L""};
  const char* texts[] = {"a", "A", "b", "_", "\xE9", ""};
  // The date texts mix a valid stamp, one a second later, a month of 13, an overflowing year, an
  // empty text and a date with no time, so the EXIF date comparator meets input that does not
  // parse.
  const char* dates[] = {
      "2021:05:06 07:08:09", "2021:05:06 07:08:10", "2021:13:01 00:00:00", "9999999999999999999:1:1", "", "2021:05:06"};
  std::vector<CatalogItemPtr> items;
  for (int i = 0; i < 24; ++i) {
    // About one item in three is a folder or archive (pick(3) == 0), split evenly between the two;
    // the rest are files.
    int kind = pick(3) == 0 ? (pick(2) ? ITEM_KIND_FOLDER : ITEM_KIND_ARCHIVE) : ITEM_KIND_FILE;
    CatalogItemPtr item = kind == ITEM_KIND_FILE ? MakeFile(names[pick(6)]) : MakeFolder(names[pick(6)], kind);
    // The low 13 property bits are set at random, so values are marked present or absent
    // independently of what the fields hold.
    item->m_properties = static_cast<uint32_t>(random()) & 0x1FFF;
    // Half the sizes have the top bit set, so a comparator that read sizes as signed would
    // misorder them.
    item->m_size = pick(2) ? 0x8000000000000000ULL + pick(3) : pick(3);
    item->m_attributes = static_cast<uint32_t>(pick(64));
    // Shifting 0..3 left by 62 gives 0, 2^62, 2^63 or 3·2^62, which again puts the top bit in
    // play.
    item->m_createTime = static_cast<FILETIME>(pick(4)) << 62;
    item->m_updateTime = static_cast<FILETIME>(pick(4)) << 62;
    // Order indexes of -1, 0 or 1; the ColumnSort tests show -1 sorting after every other index.
    item->m_orderIndex = pick(3) - 1;
    item->SetComment(names[pick(6)]);
    if (pick(2)) {
      // About half the items get an MP3 record with Year of -1, 0 or 1 and Length of 0, 1 or 2.
      auto tag = coltest::AttachMp3Tag(*item);
      tag->Year = pick(3) - 1;
      tag->Length = pick(3);
      tag->SetArtist(names[pick(6)]);
    }
    // Three items in four get an EXIF record; in each switch the default case leaves that key out.
    if (pick(4)) {
      ExifValues v;
      // DateTime comes as bytes, an int or a double, or is absent when pick(5) gives 3 or 4.
      switch (pick(5)) {
        case 0:
          v.Bytes("DateTime", dates[pick(6)]);
          break;
        case 1:
          v.Int("DateTime", pick(3));
          break;
        case 2:
          v.Double("DateTime", 1.5);
          break;
        default:
          break;
      }
      // ExposureTime can be a rational with a zero denominator, a short byte string, an int or a
      // signed rational.
      switch (pick(5)) {
        case 0:
          v.Rational("ExposureTime", pick(3), pick(3));
          break;
        case 1:
          v.Bytes("ExposureTime", "\1\2");
          break;
        case 2:
          v.Int("ExposureTime", pick(3));
          break;
        case 3:
          // Negating 0, 1 or 2 and casting to uint32_t gives 0, 0xFFFFFFFF or 0xFFFFFFFE as the
          // numerator over a denominator of 0 or 1.
          v.Rational("ExposureTime", static_cast<uint32_t>(-pick(3)), pick(2), true);
          break;
        default:
          break;
      }
      // The aperture column shows the derived number, so its texts and its
      // stored values can disagree.
      switch (pick(4)) {
        case 0:
          v.Rational("Aperture", pick(4), 1);
          break;
        case 1:
          v.Int("Aperture", pick(4));
          break;
        case 2:
          v.Bytes("Aperture", "\1");
          break;
        default:
          break;
      }
      // The derived value is 0, 2.5, 5 or 7.5 and is chosen with no regard to the stored Aperture.
      if (pick(3)) v.Double("=ApertureFNumber", pick(4) * 2.5);
      if (pick(2)) v.Int("ISOEquivalent", pick(3) * 100);
      if (pick(2)) v.Bytes("CameraMake", texts[pick(6)]);
      // CameraMake can receive an int after its bytes, so one key meets two value types.
      if (pick(2)) v.Int("CameraMake", 1);
      // The GPS parts are set independently, so an item may have a component count without the
      // matching parts, or the reverse.
      if (pick(2)) v.Int("GPS.Latitude.Component", 2).Rational("GPS.Latitude.d", pick(3), 1);
      if (pick(2)) v.Rational("GPS.Latitude.m", pick(3), 1).Bytes("GPS.LatitudeRef", pick(2) ? "N" : "");
      if (pick(2)) v.Bytes("Version", pick(2) ? "0220" : "02");
      // The record is attached even when every switch took its default and no key was set.
      v.AttachTo(*item);
    }
    items.push_back(item);
  }
  return items;
}

using Less = std::function<bool(const CatalogItem*, const CatalogItem*)>;

// The order-index comparator sorts kind 0 in folders the shell ordered.
constexpr int kOrderIndex = -1;

// Holds a comparator with a name for the failure trace and the kind that selects the same ordering
// in SortItemsByColumn, or kOrderIndex.
struct NamedComparator {
  std::string name;
  int kind;
  Less less;
};

// Every item comparator in one direction with the column kind it orders;
// the EXIF one once per EXIF kind.
std::vector<NamedComparator> AllComparators(bool ascending) {
  // Each kind must match its SortBy function, because later tests sort by the kind and then check
  // the result with the paired less.
  std::vector<NamedComparator> all = {
      {"Name", COL_NAME, SortByName(ascending)},
      {"OrderIndex", kOrderIndex, SortByOrderIndex(ascending)},
      {"Comment", COL_COMMENT, SortByComment(ascending)},
      {"Size", COL_SIZE, SortBySize(ascending)},
      {"Attr", COL_ATTR, SortByAttr(ascending)},
      {"UpdateTime", COL_UPDATETIME, SortByUpdateTime(ascending)},
      {"MD5", COL_MD5, SortByMD5(ascending)},
      {"CRC32", COL_CRC32, SortByCRC32(ascending)},
      {"SHA1", COL_SHA1, SortBySHA1(ascending)},
      {"SHA2_256", COL_SHA2_256, SortBySHA2_256(ascending)},
      {"SHA2_512", COL_SHA2_512, SortBySHA2_512(ascending)},
      {"Codec", COL_CODEC, SortByCodec(ascending)},
      {"Codec_Container", COL_CODEC_CONTAINER, SortByCodec_Container(ascending)},
      {"Codec_Video", COL_CODEC_VIDEO, SortByCodec_Video(ascending)},
      {"Codec_Audio", COL_CODEC_AUDIO, SortByCodec_Audio(ascending)},
      {"Codec_Extra", COL_CODEC_EXTRA, SortByCodec_Extra(ascending)},
      {"Mp3Tag_TrackName", COL_MP3TAG_TRACKNAME, SortByMp3Tag_TrackName(ascending)},
      {"Mp3Tag_Artist", COL_MP3TAG_ARTIST, SortByMp3Tag_Artist(ascending)},
      {"Mp3Tag_Album", COL_MP3TAG_ALBUM, SortByMp3Tag_Album(ascending)},
      {"Mp3Tag_Channels", COL_MP3TAG_CHANNELS, SortByMp3Tag_Channels(ascending)},
      {"Mp3Tag_BitRate", COL_MP3TAG_BITRATE, SortByMp3Tag_BitRate(ascending)},
      {"Mp3Tag_SampleRate", COL_MP3TAG_SAMPLERATE, SortByMp3Tag_SampleRate(ascending)},
      {"Mp3Tag_Length", COL_MP3TAG_LENGTH, SortByMp3Tag_Length(ascending)},
      {"Mp3Tag_Year", COL_MP3TAG_YEAR, SortByMp3Tag_Year(ascending)},
      {"Mp3Tag_Comment", COL_MP3TAG_COMMENT, SortByMp3Tag_Comment(ascending)},
      {"Mp3Tag_Genre", COL_MP3TAG_GENRE, SortByMp3Tag_Genre(ascending)},
      {"Mp3Tag_Track", COL_MP3TAG_TRACK, SortByMp3Tag_Track(ascending)},
      {"ElapsedTime", COL_ELAPSEDTIME, SortByElapsedTime(ascending)},
      {"CreateTime", COL_CREATETIME, SortByCreateTime(ascending)},
  };
  // One SortByExif per kind from COL_EXIF_VERSION up to COLUMN_KIND_COUNT; it starts with a null
  // key and the text type, and GetExifSortKey fills both, failing the test for any kind it does
  // not know.
  for (int kind = COL_EXIF_VERSION; kind < COLUMN_KIND_COUNT; ++kind) {
    SortByExif exif{ascending, nullptr, kind, EXIF_SORT_TEXT};
    EXPECT_TRUE(GetExifSortKey(kind, &exif.key, &exif.type));
    all.push_back({"Exif kind " + std::to_string(kind), kind, exif});
  }
  return all;
}

// Each comparator in each direction goes through the full pairwise and triple check over the 24
// items.
TEST(ColumnSortOrdering, EveryComparatorIsAStrictWeakOrdering) {
  const std::vector<CatalogItemPtr> items = VariedItems();
  for (bool ascending : {true, false}) {
    for (const NamedComparator& c : AllComparators(ascending)) {
      SCOPED_TRACE(c.name + (ascending ? " ascending" : " descending"));
      ExpectStrictWeakOrdering(items, c.less);
    }
  }
}

TEST(ColumnSortOrdering, EqualKeysAnswerFalseBothWays) {
  // Two items built the same way, with a value for every comparator.
  auto make = [] {
    // The EXIF values cover date, number, rational, text and GPS keys, so the EXIF comparators
    // have something to compare.
    CatalogItemPtr item = WithExif(L"same", [](ExifValues& v) {
      v.Bytes("DateTime", "2021:05:06 07:08:09").Int("ISOEquivalent", 200).Rational("FNumber", 28, 10);
      v.Bytes("CameraMake", "Make").Int("GPS.Latitude.Component", 1).Rational("GPS.Altitude", 5, 1);
    });
    item->m_size = 9;
    item->m_attributes = 0x21;
    item->m_createTime = 5;
    item->m_updateTime = 1000000000000ULL;
    item->m_properties |= ITEM_PROP_COMMENT;
    item->SetComment(L"c");
    item->SetMd5(L"0123456789abcdef0123456789abcdef");
    auto tag = coltest::AttachMp3Tag(*item);
    tag->Year = 2000;
    tag->SetArtist(L"x");
    return item;
  };
  // Both items come from the same lambda, so every key matches except the name case set next.
  CatalogItemPtr a = make(), b = make();
  b->SetName(L"SAME");  // folded, the names are equal too
  for (bool ascending : {true, false}) {
    for (const NamedComparator& c : AllComparators(ascending)) {
      EXPECT_FALSE(c.less(a.get(), b.get())) << c.name;
      EXPECT_FALSE(c.less(b.get(), a.get())) << c.name;
      // Comparing an item with itself must also be false for each comparator.
      EXPECT_FALSE(c.less(a.get(), a.get())) << c.name;
    }
  }
}

// VariedItems reseeds on each call, so the eight rounds make new objects with the same values: 192
// pointers with every value repeated eight times.
TEST(ColumnSortOrdering, SortingManyVariedItemsKeepsEveryItem) {
  std::vector<CatalogItemPtr> items;
  for (int round = 0; round < 8; ++round)
    for (const CatalogItemPtr& item : VariedItems()) items.push_back(item);
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) {
    // Kinds that SortItemsByColumn cannot sort are skipped.
    if (!HasItemComparator(kind)) continue;
    for (bool ascending : {true, false}) {
      std::vector<CatalogItem*> list;
      for (const CatalogItemPtr& item : items) list.push_back(item.get());
      // Sorting both copies by address turns the check into a permutation test: no pointer lost or
      // duplicated.
      std::vector<CatalogItem*> before = list;
      ASSERT_TRUE(SortItemsByColumn(list.data(), list.data() + list.size(), kind, ascending));
      std::sort(before.begin(), before.end());
      std::sort(list.begin(), list.end());
      EXPECT_EQ(list, before) << kind;
    }
  }
}

// 192 pointers built the same way as in the previous test.
TEST(ColumnSortOrdering, SortingByAColumnEndsInTheOrderOfItsComparator) {
  std::vector<CatalogItemPtr> items;
  for (int round = 0; round < 8; ++round)
    for (const CatalogItemPtr& item : VariedItems()) items.push_back(item);
  for (bool ascending : {true, false}) {
    for (const NamedComparator& c : AllComparators(ascending)) {
      SCOPED_TRACE(c.name + (ascending ? " ascending" : " descending"));
      std::vector<CatalogItem*> list;
      for (const CatalogItemPtr& item : items) list.push_back(item.get());
      // kOrderIndex is not a column kind, so that comparator is checked through
      // SortItemsByOrderIndex instead.
      if (c.kind == kOrderIndex)
        SortItemsByOrderIndex(list.data(), list.data() + list.size(), ascending);
      else
        ASSERT_TRUE(SortItemsByColumn(list.data(), list.data() + list.size(), c.kind, ascending));
      // No item may go before one placed ahead of it.
      for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) ASSERT_FALSE(c.less(list[j], list[i])) << i << ", " << j;
    }
  }
}

// A list long enough to be sorted in parts on several threads and merged
// ends in the comparator's order just as a short one does: names that
// fold together, share long heads, hold surrogate pairs or full-width
// letters, mixed with the varied items.
TEST(ColumnSortOrdering, ALargeListSortedInPartsEndsInTheComparatorsOrder) {
  std::vector<CatalogItemPtr> items = VariedItems();
  const wchar_t* names[] = {L"IMG_0001.JPG",
                            L"img_0001.jpg",
                            L"IMG_0001.jpg",
                            L"IMG_00010.JPG",
                            L"a file name far longer than the head X",
                            L"A FILE NAME FAR LONGER THAN THE HEAD x",
                            L"a file name far longer than the head Y",
                            L"\U0001F600.txt",
                            L"\U0001F601.txt",
                            L"\uFF21.txt",
                            L"\uFFFD",
                            L"\u00C4b",
                            L"\u00E4b",
                            L"[",
                            L"Z",
                            L"z",
                            L"_",
                            L""};
  // The counter gives each EXIF item its own stamp, and the stamps repeat only after 63 items.
  int date = 0;
  for (const wchar_t* name : names) {
    items.push_back(MakeFile(name));
    items.push_back(MakeFolder(name, ITEM_KIND_FOLDER));
    items.push_back(WithExif(name, [&](ExifValues& v) {
      char text[24];
      // Year digits are date % 7 and the month is 1 + date % 9; date 8 gives "2001:09:01
      // 00:00:00", 19 characters, which fits in the 24-byte buffer.
      std::snprintf(text, sizeof text, "20%02d:0%d:01 00:00:00", date % 7, 1 + date % 9);
      ++date;
      v.Bytes("DateTime", text);
    }));
  }
  // About 140,000 entries, the same items many times over: plenty of ties.
  std::vector<CatalogItem*> all;
  std::mt19937 random(7);
  // The pool has 24 varied items plus 18 names times 3, or 78; 140000 / 78 is 1794, plus one gives
  // 1795 rounds and 140,010 pointers.
  for (int round = 0; round < 140000 / static_cast<int>(items.size()) + 1; ++round)
    for (const CatalogItemPtr& item : items) all.push_back(item.get());
  // The shuffle uses its own fixed seed, so the input order is the same on every run.
  std::shuffle(all.begin(), all.end(), random);
  // Only the comparators for these kinds are checked on the large list.
  const ColumnKind kinds[] = {COL_NAME, COL_COMMENT, COL_SIZE, COL_UPDATETIME, COL_MP3TAG_ARTIST, COL_EXIF_DATETIME};
  for (bool ascending : {true, false}) {
    for (const NamedComparator& c : AllComparators(ascending)) {
      // Kinds outside the list, kOrderIndex among them, are skipped.
      if (std::find(std::begin(kinds), std::end(kinds), c.kind) == std::end(kinds)) continue;
      SCOPED_TRACE(c.name + (ascending ? " ascending" : " descending"));
      std::vector<CatalogItem*> list = all;
      ASSERT_TRUE(SortItemsByColumn(list.data(), list.data() + list.size(), c.kind, ascending));
      // Checking neighbours is enough here because the first test shows each comparator is
      // transitive.
      for (size_t i = 1; i < list.size(); ++i) ASSERT_FALSE(c.less(list[i], list[i - 1])) << i;
      // The sorted copies compared by address show that sorting lost or repeated no pointer.
      std::vector<CatalogItem*> expected = all, got = list;
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(expected, got);
    }
  }
}

}  // namespace
