#include "View/SearchResultModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "Catalog/Catalog.h"
#include "Search/SearchHarness.h"

namespace {

using namespace hdx;

std::vector<void*> Pointers(const std::vector<CatalogItem*>& items) { return {items.begin(), items.end()}; }

// One catalog "Vol" with a folder, two files (2 KB and 5 bytes, one
// without its size bit) and an archive of 1 byte.
class SearchResultModelTest : public testing::Test {
 protected:
  void SetUp() override {
    catalog = hdxtest::MakeCatalog(L"Vol", {L"docs/", L"docs/a.txt", L"docs/b.txt", L"c.zip|"});
    for (const CatalogItemPtr& child : catalog->GetRootFolder()->Children()) {
      items.push_back(child.get());
      if (auto* folder = dynamic_cast<CatalogFolder*>(child.get()))
        for (const CatalogItemPtr& inner : folder->Children()) items.push_back(inner.get());
    }
    ASSERT_EQ(4u, items.size());
    for (CatalogItem* item : items) {
      item->m_size = item->m_kind == ITEM_KIND_FOLDER ? 1000000 : 1;
      item->m_properties |= ITEM_PROP_SIZE;
    }
    File(L"a.txt")->m_size = 2048;
    File(L"b.txt")->m_properties &= ~ITEM_PROP_SIZE;
  }
  CatalogItem* File(const std::wstring& name) {
    for (CatalogItem* item : items)
      if (item->GetName() == name) return item;
    return nullptr;
  }

  CatalogPtr catalog;
  std::vector<CatalogItem*> items;
  SearchResultModel model;
};

TEST_F(SearchResultModelTest, HitsBeforeAnySearchAreIgnoredAndTheTextsStayEmpty) {
  const std::vector<void*> hits = Pointers(items);
  model.AddHits(hits);
  EXPECT_EQ(PANEL_MODE_NONE, model.Mode());
  EXPECT_EQ(0u, model.Count());
  EXPECT_EQ(L"", model.HitText());
  EXPECT_EQ(L"", model.SizeText());
}

// Folders never count; a file without its size bit counts 0.
TEST_F(SearchResultModelTest, StatusTextsCountHitsAndSumFilesAndArchives) {
  ASSERT_TRUE(model.Begin(false, 0));
  EXPECT_EQ(L"Hit: 0", model.HitText());
  EXPECT_EQ(L"Size: 0 バイト(0)", model.SizeText());
  const std::vector<void*> hits = Pointers(items);
  model.AddHits(hits);
  EXPECT_EQ(PANEL_MODE_ITEMS, model.Mode());
  EXPECT_EQ(L"Hit: 4", model.HitText());
  EXPECT_EQ(L"Size: 2.00 KB(2,049)", model.SizeText());

  // Only folders: zero bytes.
  model.Begin(false, 0);
  void* folder = File(L"docs");
  model.AddHits({&folder, 1});
  EXPECT_EQ(L"Hit: 1", model.HitText());
  EXPECT_EQ(L"Size: 0 バイト(0)", model.SizeText());

  // Catalogs: the hit text alone.
  model.Begin(false, 1);
  void* vol = catalog.get();
  model.AddHits({&vol, 1});
  EXPECT_EQ(PANEL_MODE_CATALOGS, model.Mode());
  EXPECT_EQ(catalog.get(), model.CatalogAt(0));
  EXPECT_EQ(nullptr, model.ItemAt(0));
  EXPECT_EQ(L"Hit: 1", model.HitText());
  EXPECT_EQ(L"", model.SizeText());
  EXPECT_TRUE(model.CurrentItemHits().empty());  // exports see no catalogs
}

TEST_F(SearchResultModelTest, NarrowingKeepsThePreviousResultForOneStepBack) {
  model.Begin(false, 0);
  const std::vector<void*> hits = Pointers(items);
  model.AddHits(hits);
  model.Settings().m_text = L"first";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    model.KeepForNarrowing();
    model.Begin(true, 0);
    void* one = items[1];
    model.AddHits({&one, 1});
    model.Settings().m_text = L"narrowed";
    EXPECT_EQ(1u, model.Count());
    EXPECT_TRUE(model.CanRestore());
    EXPECT_TRUE(model.Restore());
    EXPECT_EQ(items, model.CurrentItemHits());
    EXPECT_EQ(L"first", model.Settings().m_text);
    EXPECT_EQ(L"Hit: 4", model.HitText());
    EXPECT_FALSE(model.CanRestore());
    EXPECT_FALSE(model.Restore());  // a second step back does nothing
    EXPECT_EQ(items, model.CurrentItemHits());
  }
  // A new search drops the previous result.
  model.KeepForNarrowing();
  model.Begin(false, 0);
  EXPECT_FALSE(model.CanRestore());
  // An unknown target keeps the mode.
  EXPECT_FALSE(model.Begin(false, 7));
  EXPECT_EQ(PANEL_MODE_ITEMS, model.Mode());
}

TEST_F(SearchResultModelTest, ClearDropsEveryListButKeepsModeAndSettings) {
  model.Begin(false, 0);
  const std::vector<void*> hits = Pointers(items);
  model.AddHits(hits);
  model.Settings().m_text = L"kept";
  model.KeepForNarrowing();
  model.Clear();
  EXPECT_EQ(0u, model.Count());
  EXPECT_FALSE(model.CanRestore());
  EXPECT_EQ(PANEL_MODE_ITEMS, model.Mode());
  EXPECT_EQ(L"kept", model.Settings().m_text);
  EXPECT_EQ(L"Hit: 0", model.HitText());
}

TEST_F(SearchResultModelTest, LongestTextsAreTheLongestByUtf16Length) {
  EXPECT_EQ((std::vector<std::wstring>{L"docs/a.txt", L"docs/b.txt"}), LongestColumnTexts(items, COL_PATH, 2));
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.zip"}), LongestColumnTexts(items, COL_NAME, 3));
  EXPECT_EQ((std::vector<std::wstring>{L"Vol"}), LongestColumnTexts(items, COL_CATALOG, 1));
  File(L"c.zip")->SetName(L"\U0001F600.zip");  // two units for one character
  EXPECT_EQ(L"\U0001F600.zip", LongestColumnTexts(items, COL_NAME, 1)[0]);
  EXPECT_EQ(4u, LongestColumnTexts(items, COL_NAME, 100).size());
}

// Hits of two catalogs, folder by folder and mixed, with equal lengths
// among them: the texts are those of the longest, the first hit among
// equals, as measuring every text and ordering them would give.
TEST(SearchResultLongestTexts, AgreeWithMeasuringEveryText) {
  CatalogPtr one = hdxtest::MakeCatalog(L"First", {L"a/bb/ccc.txt", L"a/bb/d.txt", L"a/bb/eeeee", L"a/x.txt",
                                                  L"deep/er/and/deeper/f.txt", L"g", L"a/bb/hhh.txt"});
  CatalogPtr two = hdxtest::MakeCatalog(L"Second disk", {L"a/bb/ccc.txt", L"zz/\U0001F600\U0001F600.txt", L"y"});
  std::vector<CatalogItem*> hits;
  std::function<void(CatalogFolder*)> collect = [&](CatalogFolder* folder) {
    for (const CatalogItemPtr& child : folder->Children()) {
      hits.push_back(child.get());
      if (auto* sub = dynamic_cast<CatalogFolder*>(child.get())) collect(sub);
    }
  };
  collect(one->GetRootFolder().get());
  collect(two->GetRootFolder().get());
  std::vector<CatalogItem*> mixed = hits;
  std::reverse(mixed.begin() + 3, mixed.end());
  mixed.insert(mixed.begin() + 5, nullptr);
  for (const std::vector<CatalogItem*>* list : {&hits, &mixed}) {
    for (ColumnKind kind : {COL_NAME, COL_PATH, COL_CATALOG}) {
      std::vector<std::pair<size_t, size_t>> all;  // length, index
      for (size_t i = 0; i < list->size(); ++i) {
        const CatalogItem* item = (*list)[i];
        if (!item) continue;
        std::wstring text = kind == COL_PATH ? item->GetPath(L'/') : kind == COL_CATALOG ? item->m_catalog->m_name
                                                                                        : item->GetName();
        size_t units = 0;
        for (wchar_t c : text) units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
        all.emplace_back(units, i);
      }
      std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (size_t limit : {size_t{1}, size_t{3}, size_t{5}, all.size(), all.size() + 4}) {
        std::vector<std::wstring> expected;
        for (size_t i = 0; i < std::min(limit, all.size()); ++i) {
          const CatalogItem* item = (*list)[all[i].second];
          expected.push_back(kind == COL_PATH      ? item->GetPath(L'/')
                             : kind == COL_CATALOG ? item->m_catalog->m_name
                                                   : item->GetName());
        }
        EXPECT_EQ(expected, LongestColumnTexts(*list, kind, limit)) << kind << " " << limit;
      }
    }
  }
}

// A font of whole-pixel letters ('i' 3, 'm' 11, 'W' 13, 'あ' 14, others 7)
// that kerns "AV" and "To" closer and "f)" a pixel apart, as fonts do.
double LetterWidth(wchar_t c) {
  switch (c) {
    case L'i': return 3;
    case L'm': return 11;
    case L'W': return 13;
    case L'\u3042': return 14;
    default: return 7;
  }
}
int ShapedWidth(const std::wstring& text) {
  double width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    width += LetterWidth(text[i]);
    if (i == 0) continue;
    const std::wstring pair = text.substr(i - 1, 2);
    if (pair == L"AV" || pair == L"To") width -= 2;
    if (pair == L"f)") width += 1;
  }
  return static_cast<int>(width);
}

// The candidates always hold a widest text, each text once, the greatest
// sum of letters first, and leave out what cannot be widest.
TEST(SearchResultWidestTexts, KeepAWidestTextAndDropWhatCannotBe) {
  struct Case {
    std::vector<std::wstring> texts;
    std::vector<std::wstring> expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{L"only"}, {L"only"}},
      // Longest is not widest: four m's beat ten i's.
      {{L"iiiiiiiiii", L"mmmm", L"xx"}, {L"mmmm"}},
      // Equal sums are all measured, a repeated text once.
      {{L"ab", L"cd", L"ab", L"i"}, {L"ab", L"cd"}},
      // Kerning makes "AVAV" narrower than "abcd"; both may be widest.
      {{L"AVAV", L"abcd", L"iii"}, {L"AVAV", L"abcd"}},
      // A few pixels of kerning apart are allowed for: the second is the
      // widest though its letters sum to less than the first.
      {{L"abcdefghi", L"f)f)f)f)", L"abc"}, {L"abcdefghi", L"f)f)f)f)"}},
      // The first is kept whatever kerning made of it.
      {{L"f)f)f)f)ii", L"abcdefghi"}, {L"f)f)f)f)ii"}},
      {{L"\u3042\u3042", L"abcd", L"ab"}, {L"\u3042\u3042", L"abcd"}},
  };
  for (const Case& c : cases) {
    int measured = 0;
    const std::vector<std::wstring> got = WidestTextCandidates(c.texts, LetterWidth, [&](const std::wstring& text) {
      ++measured;
      return ShapedWidth(text);
    });
    EXPECT_EQ(c.expected, got) << testing::PrintToString(c.texts);
    EXPECT_LE(measured, 1);
  }
}

// Random names: the widest of the candidates is the widest of them all,
// and only a few of a thousand are left to measure.
TEST(SearchResultWidestTexts, AgreeWithMeasuringEveryText) {
  std::mt19937 random(11);
  const std::wstring letters = L"AVTofim)W\u3042abcdefgh_0123456789.";
  for (int round = 0; round < 20; ++round) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < 1000; ++i) {
      std::wstring text = L"IMG_";
      const size_t length = 8 + random() % 6;
      while (text.size() < length) text += letters[random() % letters.size()];
      texts.push_back(text + L".jpg");
    }
    int widest = 0;
    for (const std::wstring& text : texts) widest = std::max(widest, ShapedWidth(text));
    const std::vector<std::wstring> got = WidestTextCandidates(texts, LetterWidth, ShapedWidth);
    int widestKept = 0;
    for (const std::wstring& text : got) widestKept = std::max(widestKept, ShapedWidth(text));
    EXPECT_EQ(widest, widestKept) << round;
    EXPECT_LT(got.size(), 100u) << round;
  }
}

}  // namespace
