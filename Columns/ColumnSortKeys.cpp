#include "Columns/ColumnSortKeys.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/cpu_count.h"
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

std::wstring_view SortTexts::Keep(std::wstring_view text) {
  if (text.size() > m_room) {
    const size_t units = std::max(text.size(), kBlockUnits);
    m_blocks.push_back(std::make_unique_for_overwrite<wchar_t[]>(units));
    m_next = m_blocks.back().get();
    m_room = units;
  }
  wchar_t* kept = m_next;
  std::copy(text.begin(), text.end(), kept);
  m_next += text.size();
  m_room -= text.size();
  return {kept, text.size()};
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

namespace {

// Runs part(0) to part(parts - 1) at once, part 0 on the calling thread,
// and returns when all have ended. What a part throws is thrown again
// here once all have ended (the first of them).
void RunParts(size_t parts, const std::function<void(size_t)>& part) {
  std::vector<std::thread> threads;
  std::vector<size_t> here{0};
  std::vector<std::exception_ptr> failures;
  try {
    threads.reserve(parts);
    here.reserve(parts);
    failures.resize(parts);
  } catch (const std::bad_alloc&) {
    for (size_t i = 0; i < parts; ++i) part(i);
    return;
  }
  const auto run = [&part, &failures](size_t i) {
    try {
      part(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  for (size_t i = 1; i < parts; ++i) {
    try {
      threads.emplace_back(run, i);
    } catch (...) {  // no thread, or no memory for one: it runs here
      here.push_back(i);
    }
  }
  for (size_t i : here) run(i);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

// Room for keys, left as it comes: each part's thread writes its own
// keys first, so the pages of a large list are touched on every core at
// once rather than cleared by one.
struct FreeKeys {
  void operator()(ItemSortKey* keys) const { ::operator delete(keys); }
};
using KeyRoom = std::unique_ptr<ItemSortKey[], FreeKeys>;

KeyRoom AllocateKeys(size_t count) {
  if (count > SIZE_MAX / sizeof(ItemSortKey)) return nullptr;
  return KeyRoom(static_cast<ItemSortKey*>(::operator new(count * sizeof(ItemSortKey), std::nothrow)));
}

bool SortKeysInParts(hdx::CatalogItem** first, hdx::CatalogItem** last, bool ascending, const MakeSortKey& make,
                     size_t parts) {
  const auto before = [ascending](const ItemSortKey& l, const ItemSortKey& r) {
    return SortKeyBefore(l, r, ascending);
  };
  const size_t count = static_cast<size_t>(last - first);
  if (count == 0) return true;
  // The sorted parts are merged from one room into the other, round by
  // round.
  KeyRoom keys = AllocateKeys(count);
  KeyRoom spare = parts > 1 ? AllocateKeys(count) : nullptr;
  if (!keys || (parts > 1 && !spare)) return false;
  std::vector<SortTexts> texts;
  std::vector<size_t> bounds;
  std::atomic<bool> failed{false};
  try {
    texts.resize(parts);
    for (size_t p = 0; p <= parts; ++p) bounds.push_back(count * p / parts);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ItemSortKey* room = keys.get();
  RunParts(parts, [&](size_t p) {
    try {
      for (size_t i = bounds[p]; i < bounds[p + 1]; ++i) {
        ItemSortKey* key = new (room + i) ItemSortKey;
        key->item = first[i];
        make(first[i], key, &texts[p]);
      }
    } catch (const std::exception&) {  // bad_alloc, or a text no container takes
      failed = true;
      return;
    }
    std::sort(room + bounds[p], room + bounds[p + 1], before);
  });
  if (failed) return false;
  // Neighbouring sorted runs merge pairwise, each round on its own threads.
  ItemSortKey* from = keys.get();
  ItemSortKey* to = spare.get();
  for (size_t width = 1; width < parts; width *= 2) {
    const size_t merges = (parts + 2 * width - 1) / (2 * width);
    RunParts(merges, [&](size_t m) {
      const size_t low = bounds[m * 2 * width];
      const size_t mid = bounds[std::min(m * 2 * width + width, parts)];
      const size_t high = bounds[std::min(m * 2 * width + 2 * width, parts)];
      if (mid == high)
        std::copy(from + low, from + high, to + low);
      else
        std::merge(from + low, from + mid, from + mid, from + high, to + low, before);
    });
    std::swap(from, to);
  }
  for (size_t i = 0; i < count; ++i) first[i] = from[i].item;
  return true;
}

}  // namespace

bool SortItemsByKeys(hdx::CatalogItem** first, hdx::CatalogItem** last, bool ascending, const MakeSortKey& make) {
  return SortKeysInParts(first, last, ascending, make, 1);
}

bool SortItemsByKeysParallel(hdx::CatalogItem** first, hdx::CatalogItem** last, bool ascending,
                             const MakeSortKey& make, size_t perThread) {
  const size_t count = static_cast<size_t>(last - first);
  const size_t parts = std::clamp<size_t>(count / std::max<size_t>(perThread, 1), 1, platform::UsableCores());
  return SortKeysInParts(first, last, ascending, make, parts);
}
