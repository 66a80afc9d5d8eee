/*
 * Orders an array of catalog item pointers by one column, either through a per-column comparator
 * or through per-item sort keys that must order exactly as that comparator does. SortItemsByColumn
 * checks HasItemComparator, asks KeyMakerFor for a key maker, and hands it to
 * SortItemsByKeysParallel; when there is no maker or the keyed sort cannot get memory,
 * SortByComparator runs std::sort with the comparator instead. Each comparator's folders-first
 * choice must match its key maker's: FolderDecides in a comparator corresponds to group 0 from
 * FolderGroup in the key, since SortKeyBefore compares groups before applying the direction.
 */
#include "Columns/ColumnSort.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "Columns/ColumnSortKeys.h"
#include "Columns/ColumnText.h"
#include "platform/utf16.h"
#include "util/TextCompare.h"

using hdx::CatalogItem;

namespace {

// Only the folder kind counts here; every other kind sorts among the files.
bool IsFolder(const CatalogItem* item) { return item->m_kind == hdx::ITEM_KIND_FOLDER; }

// True when exactly one of the two is a folder; `answer` then says whether
// the left one goes first.
bool FolderDecides(const CatalogItem* left, const CatalogItem* right, bool* answer) {
  // The answer ignores the direction, so folders lead in both directions. For a folder on the left
  // and a file on the right the answer is true; with the two swapped it is false. For two folders
  // or two files it returns false and the caller goes on to the column value.
  bool l = IsFolder(left), r = IsFolder(right);
  if (l == r) return false;
  *answer = l;
  return true;
}

// Swapping the operands, rather than negating the result, keeps a descending comparison false both
// ways for equal keys, as std::sort requires of a strict weak ordering.
template <class Key>
bool Directed(const Key& left, const Key& right, bool ascending) {
  return ascending ? left < right : right < left;
}

// `compared` is a three-way result. With -1 the answer is true ascending and false descending;
// with 0 it is false in both directions, so equal texts stay equal.
bool DirectedCompare(int compared, bool ascending) { return ascending ? compared < 0 : compared > 0; }

bool FoldedBefore(std::wstring_view left, std::wstring_view right, bool ascending) {
  return DirectedCompare(CompareAsciiNoCase(left, right), ascending);
}

// `key` gives a text or a view of one; a text made for the comparison lives
// until it is done.
template <class TextKey>
bool ByText(const CatalogItem* left, const CatalogItem* right, bool ascending, bool foldersFirst, TextKey key) {
  bool answer;
  if (foldersFirst && FolderDecides(left, right, &answer)) return answer;
  // Both texts are produced anew at every comparison, so a sort of n items builds about n log n
  // texts; the keyed path in SortItemsByColumn builds each one once.
  return FoldedBefore(key(left), key(right), ascending);
}

// A number of the "Mp3Tag" record, 0 without it.
bool ByMp3Number(const CatalogItem* left, const CatalogItem* right, bool ascending,
                 int hdx::CatalogExtensionMp3Tag::*field) {
  bool answer;
  if (FolderDecides(left, right, &answer)) return answer;
  const hdx::CatalogExtensionMp3Tag* l = hdx::GetMp3TagExtension(left);
  const hdx::CatalogExtensionMp3Tag* r = hdx::GetMp3TagExtension(right);
  // An item without the tag record counts as 0. Such an item ties with one whose field is 0, and
  // they end in no particular order. Folders always come first here, whatever the direction.
  return Directed(l ? l->*field : 0, r ? r->*field : 0, ascending);
}

// The letters always come in the order a, h, r, s, whatever the bits. Attributes 0x23 give "ahr"
// and 0x5 gives "rs", so the text compares by which letters are present.
std::wstring AttributeLetters(const CatalogItem* item) {
  uint32_t bits = item->GetAttributes();
  std::wstring text;
  if (bits & 0x20) text += L'a';
  if (bits & 0x2) text += L'h';
  if (bits & 0x1) text += L'r';
  if (bits & 0x4) text += L's';
  return text;
}

// Always true, so each case of SortByComparator can return its result directly. A false result
// there comes only from a kind with no comparator.
template <class Comparator>
bool Sort(CatalogItem** first, CatalogItem** last, Comparator comparator) {
  std::sort(first, last, comparator);
  return true;
}

// Without foldersFirst every item lands in group 1, so the group never decides and the order words
// alone do.
uint16_t FolderGroup(const CatalogItem* item, bool foldersFirst) { return foldersFirst && IsFolder(item) ? 0 : 1; }

// The text that `text` returns is a temporary. Keep copies it into `texts`, whose blocks last
// until the sort ends, because the key holds only a pointer into the text and that text must
// outlive the sort.
MakeSortKey TextKey(std::wstring (*text)(const CatalogItem*), bool foldersFirst) {
  return [text, foldersFirst](const CatalogItem* item, ItemSortKey* key, SortTexts* texts) {
    key->group = FolderGroup(item, foldersFirst);
    SetSortText(key, texts->Keep(text(item)));
  };
}

// `Number` picks the SetSortNumber overload (uint64_t or double). Callers name it explicitly, so
// the captureless lambda they pass converts to the function pointer; deduction alone would fail.
template <class Number>
MakeSortKey NumberKey(Number (*number)(const CatalogItem*), bool foldersFirst) {
  return [number, foldersFirst](const CatalogItem* item, ItemSortKey* key, SortTexts*) {
    key->group = FolderGroup(item, foldersFirst);
    SetSortNumber(key, number(item));
  };
}

// The int32_t cast selects the signed overload, which flips the sign bit so that -1 orders below
// 0. A missing tag gives 0, and folders always take group 0, both as ByMp3Number does.
MakeSortKey Mp3NumberKey(int hdx::CatalogExtensionMp3Tag::*field) {
  return [field](const CatalogItem* item, ItemSortKey* key, SortTexts*) {
    key->group = FolderGroup(item, true);
    const hdx::CatalogExtensionMp3Tag* tag = hdx::GetMp3TagExtension(item);
    SetSortNumber(key, static_cast<int32_t>(tag ? tag->*field : 0));
  };
}

// The keys of each kind's comparator, read once per item; empty for a kind
// whose comparator sorts without them.
MakeSortKey KeyMakerFor(ColumnKind kind) {
  // Each case here must mirror its comparator's folders-first flag and value. A kind whose
  // comparator has no matching key must stay out of this switch.
  switch (kind) {
    case COL_NAME:
      return [](const CatalogItem* item, ItemSortKey* key, SortTexts*) {
        key->group = FolderGroup(item, true);
        // A view of the stored name, with no copy, matching SortByName; the item outlives the
        // sort.
        SetSortText(key, item->GetNameView());
      };
    case COL_COMMENT:
      return TextKey(ColumnTextComment, false);
    case COL_SIZE:
      return NumberKey<uint64_t>([](const CatalogItem* item) { return item->GetSize(); }, true);
    case COL_UPDATETIME:
      return NumberKey<uint64_t>([](const CatalogItem* item) { return item->GetUpdateTime(); }, true);
    case COL_CREATETIME:
      return NumberKey<uint64_t>([](const CatalogItem* item) { return item->GetCreateTime(); }, true);
    case COL_ELAPSEDTIME:
      return NumberKey<double>([](const CatalogItem* item) { return item->GetElapsedDays(); }, false);
    case COL_MD5:
      return TextKey(ColumnTextMD5, false);
    case COL_CRC32:
      return TextKey(ColumnTextCRC32, false);
    case COL_SHA1:
      return TextKey(ColumnTextSHA1, false);
    case COL_SHA2_256:
      return TextKey(ColumnTextSHA2_256, false);
    case COL_SHA2_512:
      return TextKey(ColumnTextSHA2_512, false);
    case COL_CODEC:
      return TextKey(ColumnTextCodec, true);
    case COL_CODEC_CONTAINER:
      return TextKey(ColumnTextCodec_Container, true);
    case COL_CODEC_VIDEO:
      return TextKey(ColumnTextCodec_Video, true);
    case COL_CODEC_AUDIO:
      return TextKey(ColumnTextCodec_Audio, true);
    case COL_CODEC_EXTRA:
      return TextKey(ColumnTextCodec_Extra, true);
    case COL_MP3TAG_TRACKNAME:
      return TextKey(ColumnTextMp3Tag_TrackName, true);
    case COL_MP3TAG_ARTIST:
      return TextKey(ColumnTextMp3Tag_Artist, true);
    case COL_MP3TAG_ALBUM:
      return TextKey(ColumnTextMp3Tag_Album, true);
    case COL_MP3TAG_COMMENT:
      return TextKey(ColumnTextMp3Tag_Comment, true);
    case COL_MP3TAG_GENRE:
      return TextKey(ColumnTextMp3Tag_Genre, true);
    case COL_MP3TAG_CHANNELS:
      return Mp3NumberKey(&hdx::CatalogExtensionMp3Tag::Channels);
    case COL_MP3TAG_BITRATE:
      return Mp3NumberKey(&hdx::CatalogExtensionMp3Tag::BitRate);
    case COL_MP3TAG_SAMPLERATE:
      return Mp3NumberKey(&hdx::CatalogExtensionMp3Tag::SampleRate);
    case COL_MP3TAG_LENGTH:
      return Mp3NumberKey(&hdx::CatalogExtensionMp3Tag::Length);
    case COL_MP3TAG_YEAR:
      return Mp3NumberKey(&hdx::CatalogExtensionMp3Tag::Year);
    case COL_MP3TAG_TRACK:
      return Mp3NumberKey(&hdx::CatalogExtensionMp3Tag::TrackNo);
    // Any other kind, COL_ATTR included, gets a maker only when GetExifSortKey finds an EXIF key
    // for it; otherwise the empty maker sends SortItemsByColumn to the comparator.
    default:
      break;
  }
  // The direction is fixed to ascending here because SortKeyBefore applies the real direction when
  // comparing keys. The EXIF presence rules go into the group, which ignores the direction.
  SortByExif exif{true, nullptr, kind, EXIF_SORT_TEXT};
  if (!GetExifSortKey(kind, &exif.key, &exif.type)) return {};
  // `exif` is captured by value, so the maker keeps its own key and type after this function
  // returns.
  return [exif](const CatalogItem* item, ItemSortKey* key, SortTexts* texts) {
    MakeExifSortKey(exif, item, key, texts);
  };
}

// Sorts with the comparator itself: for kinds without keys, and when memory
// for the keys is short.
bool SortByComparator(CatalogItem** first, CatalogItem** last, ColumnKind kind, bool ascending);

}  // namespace

bool SortByName::operator()(const CatalogItem* left, const CatalogItem* right) const {
  // The stored name itself: a copy per comparison would cost more than the
  // comparison.
  return ByText(left, right, ascending, true, [](const CatalogItem* item) { return item->GetNameView(); });
}

bool SortByOrderIndex::operator()(const CatalogItem* left, const CatalogItem* right) const {
  // Both indexes compare as uint32_t, the same form SortItemsByOrderIndex puts into its keys, so
  // the keyed sort and this fallback agree.
  return Directed(static_cast<uint32_t>(left->m_orderIndex), static_cast<uint32_t>(right->m_orderIndex), ascending);
}

bool SortByComment::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, false, ColumnTextComment);
}

bool SortBySize::operator()(const CatalogItem* left, const CatalogItem* right) const {
  bool answer;
  if (FolderDecides(left, right, &answer)) return answer;
  return Directed(left->GetSize(), right->GetSize(), ascending);
}

bool SortByAttr::operator()(const CatalogItem* left, const CatalogItem* right) const {
  bool answer;
  if (FolderDecides(left, right, &answer)) return answer;
  // Passing !ascending reverses the ordinal order. For example, "ahr" against "a" compares above
  // 0, and DirectedCompare(>0, false) is true, so "ahr" goes first when ascending.
  return DirectedCompare(platform::CompareUtf16Units(AttributeLetters(left), AttributeLetters(right)), !ascending);
}

bool SortByUpdateTime::operator()(const CatalogItem* left, const CatalogItem* right) const {
  bool answer;
  if (FolderDecides(left, right, &answer)) return answer;
  return Directed(left->GetUpdateTime(), right->GetUpdateTime(), ascending);
}

bool SortByCreateTime::operator()(const CatalogItem* left, const CatalogItem* right) const {
  bool answer;
  if (FolderDecides(left, right, &answer)) return answer;
  return Directed(left->GetCreateTime(), right->GetCreateTime(), ascending);
}

bool SortByMD5::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, false, ColumnTextMD5);
}

bool SortByCRC32::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, false, ColumnTextCRC32);
}

bool SortBySHA1::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, false, ColumnTextSHA1);
}

bool SortBySHA2_256::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, false, ColumnTextSHA2_256);
}

bool SortBySHA2_512::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, false, ColumnTextSHA2_512);
}

bool SortByCodec::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextCodec);
}

bool SortByCodec_Container::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextCodec_Container);
}

bool SortByCodec_Video::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextCodec_Video);
}

bool SortByCodec_Audio::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextCodec_Audio);
}

bool SortByCodec_Extra::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextCodec_Extra);
}

bool SortByMp3Tag_TrackName::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextMp3Tag_TrackName);
}

bool SortByMp3Tag_Artist::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextMp3Tag_Artist);
}

bool SortByMp3Tag_Album::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextMp3Tag_Album);
}

bool SortByMp3Tag_Comment::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextMp3Tag_Comment);
}

bool SortByMp3Tag_Genre::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByText(left, right, ascending, true, ColumnTextMp3Tag_Genre);
}

bool SortByMp3Tag_Channels::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByMp3Number(left, right, ascending, &hdx::CatalogExtensionMp3Tag::Channels);
}

bool SortByMp3Tag_BitRate::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByMp3Number(left, right, ascending, &hdx::CatalogExtensionMp3Tag::BitRate);
}

bool SortByMp3Tag_SampleRate::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByMp3Number(left, right, ascending, &hdx::CatalogExtensionMp3Tag::SampleRate);
}

bool SortByMp3Tag_Length::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByMp3Number(left, right, ascending, &hdx::CatalogExtensionMp3Tag::Length);
}

bool SortByMp3Tag_Year::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByMp3Number(left, right, ascending, &hdx::CatalogExtensionMp3Tag::Year);
}

bool SortByMp3Tag_Track::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return ByMp3Number(left, right, ascending, &hdx::CatalogExtensionMp3Tag::TrackNo);
}

bool SortByElapsedTime::operator()(const CatalogItem* left, const CatalogItem* right) const {
  // No folders-first step, matching the false flag in the COL_ELAPSEDTIME key maker.
  return Directed(left->GetElapsedDays(), right->GetElapsedDays(), ascending);
}

bool HasItemComparator(ColumnKind kind) {
  // Scratch outputs for GetExifSortKey; only its result is used.
  const char* key;
  ExifSortType type;
  switch (kind) {
    case COL_NAME:
    case COL_COMMENT:
    case COL_SIZE:
    case COL_ATTR:
    case COL_UPDATETIME:
    case COL_MD5:
    case COL_CRC32:
    case COL_SHA1:
    case COL_SHA2_256:
    case COL_SHA2_512:
      return true;
    default:
      // The range test relies on the enum order declared in ColumnDefinitionTable.h: every kind
      // from COL_CODEC to COL_CREATETIME has a comparator case in SortByComparator.
      return (kind >= COL_CODEC && kind <= COL_CREATETIME) || GetExifSortKey(kind, &key, &type);
  }
}

bool SortItemsByColumn(CatalogItem** first, CatalogItem** last, ColumnKind kind, bool ascending) {
  // Returning before any work leaves the range untouched for a kind without a comparator, as the
  // header promises.
  if (!HasItemComparator(kind)) return false;
  // Empty for kinds KeyMakerFor does not cover; the test below then skips the keyed path.
  const MakeSortKey make = KeyMakerFor(kind);
  // Every key maker only reads the items (EXIF values included: none is
  // copied), so the parts may be keyed at once.
  if (make && SortItemsByKeysParallel(first, last, ascending, make, kSortKeysPerThread)) return true;
  // Reached when there is no maker or the keyed sort found no memory for its keys. That sort
  // leaves the range untouched on failure, so this sort starts from the original order.
  return SortByComparator(first, last, kind, ascending);
}

namespace {

// Every case builds its comparator with the caller's direction. The result is always true except
// for an unknown kind.
bool SortByComparator(CatalogItem** first, CatalogItem** last, ColumnKind kind, bool ascending) {
  switch (kind) {
    case COL_NAME:
      return Sort(first, last, SortByName(ascending));
    case COL_COMMENT:
      return Sort(first, last, SortByComment(ascending));
    case COL_SIZE:
      return Sort(first, last, SortBySize(ascending));
    case COL_ATTR:
      return Sort(first, last, SortByAttr(ascending));
    case COL_UPDATETIME:
      return Sort(first, last, SortByUpdateTime(ascending));
    case COL_MD5:
      return Sort(first, last, SortByMD5(ascending));
    case COL_CRC32:
      return Sort(first, last, SortByCRC32(ascending));
    case COL_SHA1:
      return Sort(first, last, SortBySHA1(ascending));
    case COL_SHA2_256:
      return Sort(first, last, SortBySHA2_256(ascending));
    case COL_SHA2_512:
      return Sort(first, last, SortBySHA2_512(ascending));
    case COL_CODEC:
      return Sort(first, last, SortByCodec(ascending));
    case COL_CODEC_CONTAINER:
      return Sort(first, last, SortByCodec_Container(ascending));
    case COL_CODEC_VIDEO:
      return Sort(first, last, SortByCodec_Video(ascending));
    case COL_CODEC_AUDIO:
      return Sort(first, last, SortByCodec_Audio(ascending));
    case COL_CODEC_EXTRA:
      return Sort(first, last, SortByCodec_Extra(ascending));
    case COL_MP3TAG_TRACKNAME:
      return Sort(first, last, SortByMp3Tag_TrackName(ascending));
    case COL_MP3TAG_ARTIST:
      return Sort(first, last, SortByMp3Tag_Artist(ascending));
    case COL_MP3TAG_ALBUM:
      return Sort(first, last, SortByMp3Tag_Album(ascending));
    case COL_MP3TAG_CHANNELS:
      return Sort(first, last, SortByMp3Tag_Channels(ascending));
    case COL_MP3TAG_BITRATE:
      return Sort(first, last, SortByMp3Tag_BitRate(ascending));
    case COL_MP3TAG_SAMPLERATE:
      return Sort(first, last, SortByMp3Tag_SampleRate(ascending));
    case COL_MP3TAG_LENGTH:
      return Sort(first, last, SortByMp3Tag_Length(ascending));
    case COL_MP3TAG_YEAR:
      return Sort(first, last, SortByMp3Tag_Year(ascending));
    case COL_MP3TAG_COMMENT:
      return Sort(first, last, SortByMp3Tag_Comment(ascending));
    case COL_MP3TAG_GENRE:
      return Sort(first, last, SortByMp3Tag_Genre(ascending));
    case COL_MP3TAG_TRACK:
      return Sort(first, last, SortByMp3Tag_Track(ascending));
    case COL_ELAPSEDTIME:
      return Sort(first, last, SortByElapsedTime(ascending));
    case COL_CREATETIME:
      return Sort(first, last, SortByCreateTime(ascending));
    default:
      break;
  }
  // Unlike the key maker, the comparator gets the real direction, since it applies the direction
  // itself.
  SortByExif exif{ascending, nullptr, kind, EXIF_SORT_TEXT};
  // `key` starts null and is set only when GetExifSortKey succeeds. A false result leaves `exif`
  // unusable, so the function returns before sorting.
  if (!GetExifSortKey(kind, &exif.key, &exif.type)) return false;
  return Sort(first, last, exif);
}

}  // namespace

void SortItemsByOrderIndex(CatalogItem** first, CatalogItem** last, bool ascending) {
  // No group is set, so every key keeps group 0 and the index alone orders, with no folders-first
  // rule, as in SortByOrderIndex.
  const auto orderIndex = [](const CatalogItem* item, ItemSortKey* key, SortTexts*) {
    SetSortNumber(key, uint64_t{static_cast<uint32_t>(item->m_orderIndex)});
  };
  // One thread only: SortItemsByKeys runs a single part. When the keys get no memory, the
  // comparator sorts the still untouched range. Sort's result is always true and is ignored.
  if (!SortItemsByKeys(first, last, ascending, orderIndex)) Sort(first, last, SortByOrderIndex(ascending));
}
