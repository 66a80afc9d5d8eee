/*
 * Tests sort keys and the parallel sort built on them. Text keys must order as CompareAsciiNoCase
 * does, number keys as their values, and the group field must come before both in either
 * direction. The parallel sort must return a sorted permutation of its input. kTexts holds texts
 * of about 15 to 17 units so that comparisons cross the point where the key's head ends.
 */
#include "Columns/ColumnSortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Columns/ColumnTestItems.h"
#include "platform/utf16.h"
#include "util/TextCompare.h"

namespace {

ItemSortKey TextKey(const std::wstring& text) {
  ItemSortKey key;
  SetSortText(&key, text);
  return key;
}

// Printable ASCII is kept as it is. Any other unit is shown as "U+" followed by its value in
// decimal, since std::to_string prints decimal.
std::string Show(const std::wstring& text) {
  std::string shown;
  for (wchar_t c : text)
    shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(c);
  return shown;
}

// Lone surrogates, which a literal cannot hold; Windows names may.
std::wstring Units(std::initializer_list<uint32_t> chars) {
  std::wstring text;
  for (uint32_t c : chars) text += static_cast<wchar_t>(c);
  return text;
}

// Texts around the edges of the packed head: its length, case, U+0000,
// surrogate pairs and lone surrogates at and beyond it.
const std::vector<std::wstring> kTexts = {
    L"",
    L"a",
    L"A",
    L"_",
    L"b",
    L"ab",
    L"aB",
    std::wstring(L"a\0", 2),
    std::wstring(L"a\0b", 3),
    L"abcdefghijklmnop",
    L"ABCDEFGHIJKLMNOP",
    L"abcdefghijklmno",
    L"abcdefghijklmnoq",
    L"abcdefghijklmnopq",
    L"abcdefghijklmnopQ",
    L"abcdefghijklmnopr",
    L"abcdefghijklmnop\U0001F600",
    L"abcdefghijklmnop\uE000",
    L"\U0001F600",
    L"\U0001F601",
    Units({0xD800}),
    Units({0xD800, 'a'}),
    Units({0xD800, 0xE000}),
    Units({0xDBFF}),
    Units({0xDC80}),
    L"\uD7FF",
    L"\uE000",
    L"\uFFFF",
    L"\u00C4",
    L"\uFF21",
    L"x\U0001F600",
    L"x\uE000",
    L"x\uD7FF",
    L"x\uD7FFz",
    L"ab\U0001F600c",
    L"ab\U0001F600d",
    L"ab\U0001F600",
    L"abcdefghijklmno\U0001F600",
};

// Every ordered pair is checked in both directions. Texts the comparison counts as equal must come
// before each other in neither direction.
TEST(ColumnSortKeys, TextKeysOrderAsTheFoldedComparison) {
  for (const std::wstring& a : kTexts) {
    for (const std::wstring& b : kTexts) {
      const int compared = CompareAsciiNoCase(a, b);
      const ItemSortKey ka = TextKey(a), kb = TextKey(b);
      EXPECT_EQ(SortKeyBefore(ka, kb, true), compared < 0) << Show(a) << " / " << Show(b);
      EXPECT_EQ(SortKeyBefore(ka, kb, false), compared > 0) << Show(a) << " / " << Show(b);
    }
  }
}

// Ascending, a key comes before another exactly when its value is smaller. Descending, it comes
// before exactly when its value is larger, so equal values come before neither.
template <class Number>
void ExpectNumbersOrderAsValues(const std::vector<Number>& values) {
  for (Number a : values) {
    for (Number b : values) {
      ItemSortKey ka, kb;
      SetSortNumber(&ka, a);
      SetSortNumber(&kb, b);
      EXPECT_EQ(SortKeyBefore(ka, kb, true), a < b) << a << " / " << b;
      EXPECT_EQ(SortKeyBefore(ka, kb, false), b < a) << a << " / " << b;
    }
  }
}

TEST(ColumnSortKeys, NumberKeysOrderAsTheirValues) {
  // Unsigned values cross the top bit and signed values cross zero. -0.0 < 0.0 is false, so the
  // keys for the two zeros must compare equal.
  ExpectNumbersOrderAsValues<uint64_t>({0, 1, 0x7FFFFFFFFFFFFFFFULL, 0x8000000000000000ULL, UINT64_MAX});
  ExpectNumbersOrderAsValues<int32_t>({INT32_MIN, -5, -1, 0, 1, INT32_MAX});
  const double inf = std::numeric_limits<double>::infinity();
  ExpectNumbersOrderAsValues<double>({-inf, -1e300, -1.5, -1e-300, -0.0, 0.0, 1e-300, 2.5, 1e300, inf});
}

// Group 0 comes first even though "z" sorts after "a", and even when sorting descending. The
// direction does not reverse the group order.
TEST(ColumnSortKeys, TheGroupComesFirstInBothDirections) {
  ItemSortKey first = TextKey(L"z"), second = TextKey(L"a");
  first.group = 0;
  second.group = 1;
  for (bool ascending : {true, false}) {
    EXPECT_TRUE(SortKeyBefore(first, second, ascending));
    EXPECT_FALSE(SortKeyBefore(second, first, ascending));
  }
}

// Split into parts of a few items, some parts uneven, the parallel sort
// still ends in the keys' order with every item once.
TEST(ColumnSortKeys, TheParallelSortMergesItsPartsInTheKeysOrder) {
  // Three copies of each text make equal keys, so ties are sorted too. 38 texts give 114 items.
  std::vector<hdx::CatalogItemPtr> owned;
  std::vector<hdx::CatalogItem*> items;
  for (int round = 0; round < 3; ++round) {
    for (const std::wstring& text : kTexts) {
      owned.push_back(coltest::MakeFile(text));
      items.push_back(owned.back().get());
    }
  }
  // The fixed seed makes the shuffles the same on every run.
  std::mt19937 random(20261213);
  // The key uses SetSortTextExact, and the check below uses CompareUtf16Units, so exact keys must
  // order by raw UTF-16 units.
  const auto key = [](const hdx::CatalogItem* item, ItemSortKey* k, SortTexts*) {
    SetSortTextExact(k, item->GetNameView());
  };
  // With 114 items, parts of 3 divide evenly and parts of 7 leave a short last part. Using all the
  // items at once gives a single part.
  for (size_t perThread : {size_t{1}, size_t{3}, size_t{7}, items.size()}) {
    for (bool ascending : {true, false}) {
      SCOPED_TRACE(testing::Message() << perThread << (ascending ? " ascending" : " descending"));
      std::vector<hdx::CatalogItem*> hits = items;
      std::shuffle(hits.begin(), hits.end(), random);
      ASSERT_TRUE(SortItemsByKeysParallel(hits.data(), hits.data() + hits.size(), ascending, key, perThread));
      EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), [ascending](const auto* l, const auto* r) {
        const int compared = platform::CompareUtf16Units(l->GetNameView(), r->GetNameView());
        return ascending ? compared < 0 : compared > 0;
      }));
      // Sorting both pointer lists by address and comparing them checks that each item appears
      // exactly once.
      std::vector<hdx::CatalogItem*> sorted = hits, original = items;
      std::sort(sorted.begin(), sorted.end());
      std::sort(original.begin(), original.end());
      EXPECT_EQ(original, sorted);
    }
  }
}

}  // namespace
