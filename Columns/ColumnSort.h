// The orders of item lists by one column. Each comparator answers whether
// the left item goes before the right one and is a strict weak ordering:
// false for an item against itself and both ways for equal keys. Keys are
// read anew at every comparison; items are never changed. Folder-first
// comparators put folders (not archives) before other items in both
// directions. Texts compare with A to Z folded, then by UTF-16 unit.
#pragma once

#include "Main/ColumnDefinitionTable.h"

namespace hdx {
class CatalogItem;
}

struct ItemComparator {
  explicit ItemComparator(bool ascendingOrder = true) : ascending(ascendingOrder) {}
  bool ascending;
};

#define HDX_DECLARE_ITEM_COMPARATOR(Name)                                               \
  struct Name : ItemComparator {                                                        \
    using ItemComparator::ItemComparator;                                               \
    bool operator()(const hdx::CatalogItem* left, const hdx::CatalogItem* right) const; \
  }

HDX_DECLARE_ITEM_COMPARATOR(SortByName);
// The position the shell gave each child; no folders-first rule.
HDX_DECLARE_ITEM_COMPARATOR(SortByOrderIndex);
HDX_DECLARE_ITEM_COMPARATOR(SortByComment);
HDX_DECLARE_ITEM_COMPARATOR(SortBySize);
// The attribute letters compared ordinally, the greater text first when
// ascending (s, r, ah, a, none).
HDX_DECLARE_ITEM_COMPARATOR(SortByAttr);
HDX_DECLARE_ITEM_COMPARATOR(SortByUpdateTime);
HDX_DECLARE_ITEM_COMPARATOR(SortByMD5);
HDX_DECLARE_ITEM_COMPARATOR(SortByCRC32);
HDX_DECLARE_ITEM_COMPARATOR(SortBySHA1);
HDX_DECLARE_ITEM_COMPARATOR(SortBySHA2_256);
HDX_DECLARE_ITEM_COMPARATOR(SortBySHA2_512);
HDX_DECLARE_ITEM_COMPARATOR(SortByCodec);
HDX_DECLARE_ITEM_COMPARATOR(SortByCodec_Container);
HDX_DECLARE_ITEM_COMPARATOR(SortByCodec_Video);
HDX_DECLARE_ITEM_COMPARATOR(SortByCodec_Audio);
HDX_DECLARE_ITEM_COMPARATOR(SortByCodec_Extra);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_TrackName);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_Artist);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_Album);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_Channels);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_BitRate);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_SampleRate);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_Length);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_Year);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_Comment);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_Genre);
HDX_DECLARE_ITEM_COMPARATOR(SortByMp3Tag_Track);
// No folders-first rule.
HDX_DECLARE_ITEM_COMPARATOR(SortByElapsedTime);
HDX_DECLARE_ITEM_COMPARATOR(SortByCreateTime);

#undef HDX_DECLARE_ITEM_COMPARATOR

using ExifSortType = int;
enum : ExifSortType {
  EXIF_SORT_TEXT = 0,
  EXIF_SORT_DATE = 1,
  EXIF_SORT_INTEGER = 2,
  EXIF_SORT_REAL = 3,
};

// Orders by one EXIF value. Whatever the direction, items with the value
// come first, then items whose EXIF data lacks it, then items without EXIF
// data; within each of the last two groups all items are equal. Dates and
// rationals that are stored in another form than the reader's come after
// those that are not, ordered by their column text.
struct SortByExif {
  bool ascending;
  const char* key;  // a static literal: the dictionary key tested
  ColumnKind kind;  // whose column text the text order uses
  ExifSortType type;

  bool operator()(const hdx::CatalogItem* left, const hdx::CatalogItem* right) const;
};

// The dictionary key and type the EXIF column `kind` sorts by; false for a
// kind without one. The latitude, longitude and time-stamp columns test for
// "GPS.Latitude.Component", "GPS.Longitude.Component" and "GPS.TimeStamp.h"
// (the reader stores them in parts) and order by their texts.
bool GetExifSortKey(ColumnKind kind, const char** key, ExifSortType* type);

// Whether the column `kind` orders items (kind 0 by name).
bool HasItemComparator(ColumnKind kind);

// Sorts [first, last) into the order of the column `kind`'s comparator with
// an unstable sort; ties end in no particular order. Each item's key is read
// once, not at every comparison; a large list is sorted in parts on the
// usable cores and merged. False, with the range untouched, for a kind
// without an item comparator.
bool SortItemsByColumn(hdx::CatalogItem** first, hdx::CatalogItem** last, ColumnKind kind, bool ascending);
void SortItemsByOrderIndex(hdx::CatalogItem** first, hdx::CatalogItem** last, bool ascending);
