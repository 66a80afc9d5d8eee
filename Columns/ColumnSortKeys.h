// Sorting an item list by keys read once per item instead of at every
// comparison. A column's key holds exactly what its comparator reads, and
// keys compare as the comparator does, so the list ends in the comparator's
// order (ties in no particular order). Large lists sort several times faster
// this way: the comparisons touch a compact array instead of the items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hdx {
class CatalogItem;
}
struct SortByExif;

// What one item is ordered by. Keys compare by group, the smaller first in
// both directions (the folders-first rule and the like), then in the
// direction by the order words, then, where those tie and the text is
// longer than they hold, by the whole text folded from A to Z. Items of one
// group are ordered either by a number or by a text.
struct ItemSortKey {
  static constexpr size_t kWords = 4;
  static constexpr size_t kHeadUnits = kWords * 4;

  // A number in its order-keeping unsigned form in the first word, or the
  // text's first UTF-16 units folded, four to a word, packed so that
  // comparing the words orders as the texts do.
  uint64_t order[kWords] = {};
  hdx::CatalogItem* item = nullptr;
  const wchar_t* text = nullptr;
  uint32_t length = 0;
  uint16_t group = 0;
  bool whole = true;   // the order words hold the whole text
  bool exact = false;  // the text compares case-sensitively (SetSortTextExact)
};

// Order-keeping unsigned forms: -0 orders as 0; NaN does not occur in keys.
void SetSortNumber(ItemSortKey* key, uint64_t value);
void SetSortNumber(ItemSortKey* key, int32_t value);
void SetSortNumber(ItemSortKey* key, double value);

// Sets the key's text and its order words; the text must outlive the sort.
void SetSortText(ItemSortKey* key, std::wstring_view text);
// The same without folding: the text orders by its UTF-16 units alone. All
// keys of one sort are made the same way.
void SetSortTextExact(ItemSortKey* key, std::wstring_view text);

// Texts made for the keys (column texts), kept until the sort ends. They
// are copied into large blocks: a million texts kept one allocation each
// cost more than sorting them.
class SortTexts {
 public:
  std::wstring_view Keep(std::wstring_view text);

 private:
  static constexpr size_t kBlockUnits = 65536;
  std::vector<std::unique_ptr<wchar_t[]>> m_blocks;  // blocks never move
  wchar_t* m_next = nullptr;
  size_t m_room = 0;
};

// Whether `left` goes before `right`.
bool SortKeyBefore(const ItemSortKey& left, const ItemSortKey& right, bool ascending);

// Fills the key of one item; `item` is set already.
using MakeSortKey = std::function<void(const hdx::CatalogItem* item, ItemSortKey* key, SortTexts* texts)>;

// The key of SortByExif: its presence and form rules become the group.
void MakeExifSortKey(const SortByExif& order, const hdx::CatalogItem* item, ItemSortKey* key, SortTexts* texts);

// Sorts [first, last) by the keys `make` gives. False, with the range
// untouched, when there is no memory for the keys.
bool SortItemsByKeys(hdx::CatalogItem** first, hdx::CatalogItem** last, bool ascending, const MakeSortKey& make);
// The same on up to one thread per usable core, each making and sorting
// the keys of one part of the range, the parts then merged: for a `make`
// that may run on several threads at once. A thread is used only for at
// least `perThread` items; a thread that does not start has its part done
// by the caller.
constexpr size_t kSortKeysPerThread = 65536;
bool SortItemsByKeysParallel(hdx::CatalogItem** first, hdx::CatalogItem** last, bool ascending,
                             const MakeSortKey& make, size_t perThread = kSortKeysPerThread);
