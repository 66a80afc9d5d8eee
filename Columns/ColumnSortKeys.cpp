#include "Columns/ColumnSortKeys.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/utf16.h"
#include "util/TextCompare.h"

void SetSortNumber(ItemSortKey* key, uint64_t value) { key->order[0] = value; }

void SetSortNumber(ItemSortKey* key, int32_t value) { key->order[0] = static_cast<uint32_t>(value) ^ 0x80000000u; }

void SetSortNumber(ItemSortKey* key, double value) {
  if (value == 0) value = 0;
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  key->order[0] = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// The folded comparison orders characters by their UTF-16 units and ends at
// the first differing character. A character of one unit below the
// surrogates or above them is its unit here. Any other character (a
// surrogate pair, or a lone surrogate) would need its own rule against a
// pair, so the head stops there with 0xD800, the lowest unit such a
// character can begin with: that still orders it against every one-unit
// character, and two heads that tie there go to the texts. Units after the
// end are 0, below every character but U+0000, which is never `whole`.
namespace {

void SetSortTextFolded(ItemSortKey* key, std::wstring_view text, bool fold) {
  constexpr size_t kUnits = ItemSortKey::kHeadUnits;
  key->exact = !fold;
  key->text = text.data();
  key->length = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  key->whole = text.size() <= kUnits;
  uint16_t units[kUnits] = {};
  for (size_t i = 0; i < text.size() && i < kUnits; ++i) {
    const uint32_t c = static_cast<uint32_t>(fold ? FoldAscii(text[i]) : text[i]);
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      units[i] = 0xD800;
      key->whole = false;
      break;
    }
    if (c == 0) key->whole = false;
    units[i] = static_cast<uint16_t>(c);
  }
  for (size_t w = 0; w < ItemSortKey::kWords; ++w) {
    uint64_t packed = 0;
    for (size_t i = 0; i < 4; ++i) packed = packed << 16 | units[w * 4 + i];
    key->order[w] = packed;
  }
}

}  // namespace

void SetSortText(ItemSortKey* key, std::wstring_view text) { SetSortTextFolded(key, text, true); }

void SetSortTextExact(ItemSortKey* key, std::wstring_view text) { SetSortTextFolded(key, text, false); }

std::wstring_view SortTexts::Keep(std::wstring text) {
  m_texts.push_back(std::move(text));
  return m_texts.back();
}

bool SortKeyBefore(const ItemSortKey& left, const ItemSortKey& right, bool ascending) {
  if (left.group != right.group) return left.group < right.group;
  const ItemSortKey& a = ascending ? left : right;
  const ItemSortKey& b = ascending ? right : left;
  for (size_t w = 0; w < ItemSortKey::kWords; ++w)
    if (a.order[w] != b.order[w]) return a.order[w] < b.order[w];
  if (a.whole && b.whole) return false;
  if (a.exact)
    return platform::CompareUtf16Units(std::wstring_view(a.text, a.length), std::wstring_view(b.text, b.length)) < 0;
  return CompareAsciiNoCase(std::wstring_view(a.text, a.length), std::wstring_view(b.text, b.length)) < 0;
}

bool SortItemsByKeys(hdx::CatalogItem** first, hdx::CatalogItem** last, bool ascending, const MakeSortKey& make) {
  std::vector<ItemSortKey> keys;
  SortTexts texts;
  try {
    keys.resize(static_cast<size_t>(last - first));
    for (size_t i = 0; i < keys.size(); ++i) {
      keys[i].item = first[i];
      make(first[i], &keys[i], &texts);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::sort(keys.begin(), keys.end(),
            [ascending](const ItemSortKey& l, const ItemSortKey& r) { return SortKeyBefore(l, r, ascending); });
  for (size_t i = 0; i < keys.size(); ++i) first[i] = keys[i].item;
  return true;
}
