#include "Catalog/TagMenu.h"

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"
#include "support/scripted_prompter.h"

namespace {

const std::wstring kBandA = L"b\u3000a";  // b, an ideographic space, a

TEST(TagMenu, WordsAreSplitAtBlanksAndSortedByUnits) {
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), SortedTagWords(kBandA));
  EXPECT_EQ((std::vector<std::wstring>{L"B", L"a", L"\u00e9"}), SortedTagWords(L"  a  \u00e9 B "));
  // UTF-16 unit order puts a surrogate pair (U+1F600) before U+FF21.
  EXPECT_EQ((std::vector<std::wstring>{L"\U0001F600", L"\uFF21"}), SortedTagWords(L"\uFF21 \U0001F600"));
  EXPECT_TRUE(SortedTagWords(L"\u3000 ").empty());
}

TEST(TagMenu, MenuTicksTheTagsInTheText) {
  const auto menu = TagMenuEntries(kBandA, {L"a", L"b", L"c"});
  ASSERT_EQ(3u, menu.size());
  EXPECT_TRUE(menu[0].checked);
  EXPECT_TRUE(menu[1].checked);
  EXPECT_FALSE(menu[2].checked);
  EXPECT_EQ(3, menu[2].id);
  EXPECT_EQ(L"c", menu[2].label);
}

TEST(TagMenu, ToggleTable) {
  struct Case {
    std::wstring text;
    const wchar_t* tag;
    const wchar_t* result;
  };
  const Case cases[] = {
      {kBandA, L"c", L"b a c"},  // appended to the text as typed
      {kBandA, L"a", L"b"},      // taken out; the rest sorted
      {L"", L"tag", L"tag"},     // no leading blank
      {L"x  b a", L"b", L"a x"},
      {L"a a", L"a", L"a"},      // only the first equal word goes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, ToggleTag(c.text, c.tag)) << testing::PrintToString(c.text) << " " << c.tag;
  }
}

TEST(TagMenu, PickFromTheOpenDocumentsTags) {
  HDXDoc doc;
  doc.m_tagList = {L"a", L"b", L"c"};
  HDXDoc* const previous = g_pCurrentDoc;
  g_pCurrentDoc = &doc;
  hdxtest::ScriptedPrompter prompter;
  hdx::ScopedPrompter installed(prompter);
  prompter.AnswerMenu(3);
  EXPECT_EQ(L"b a c", PickTagFromMenu(kBandA));
  prompter.AnswerMenu(0);  // nothing chosen
  EXPECT_EQ(L"b a", PickTagFromMenu(kBandA));
  ASSERT_EQ(2u, prompter.asked().size());
  EXPECT_TRUE(prompter.asked()[0].menu[0].checked);
  // A document without tags has no menu to show: nothing opens.
  doc.m_tagList.clear();
  EXPECT_EQ(L"b a", PickTagFromMenu(kBandA));
  EXPECT_EQ(2u, prompter.asked().size());
  g_pCurrentDoc = previous;
}

}  // namespace
