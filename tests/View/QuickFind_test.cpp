/*
 * Tests quick find over the rows of a fixture folder. Start stores the text in the last search
 * settings and builds a finder, and FindNext scans rows from the position it keeps. At the end of
 * the rows, FindNext reports not found once and starts again from row 0. Reset clears the text but
 * keeps the position, and MakeQuickFinder turns the text and settings into search options.
 */
#include "View/QuickFind.h"

#include <gtest/gtest.h>

#include "Main/ColumnDefinitionTable.h"
#include "View/FileListFixture.h"
#include "libfqx/onig/fqx_onig_library.h"

namespace {

using hdx::QuickFind;
using Result = hdx::QuickFind::Result;

class QuickFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Regular-expression mode needs Oniguruma, so each test loads it and TearDown unloads it.
    ASSERT_TRUE(libfqx_onig::LoadOniguruma());
    last.m_mode = SearchSettings::kModePlain;
    auto& s = last.m_options.m_switches;
    s[SearchOptions::kIgnoreCase] = 1;
    s[SearchOptions::kIgnoreWidth] = 1;
    s[SearchOptions::kFiles] = s[SearchOptions::kFolders] = s[SearchOptions::kArchives] = 1;
    s[SearchOptions::kInsideArchives] = 1;
    last.m_options.Column(COL_NAME) = 1;
    // The rows follow the order of the root's children.
    for (const auto& child : fixture.root->Children()) rows.push_back(child.get());
  }
  void TearDown() override { libfqx_onig::UnloadOniguruma(); }

  viewtest::FileListDoc fixture;
  std::vector<hdx::CatalogItem*> rows;  // docs, photo.jpg, bundle.zip, readme
  SearchSettings last;
};

TEST_F(QuickFindTest, TwoMatchesThenNotFoundThenTheFirstAgain) {
  QuickFind find;
  find.Start(L"o", last);
  EXPECT_EQ(last.m_text, L"o");
  long row = -1;
  EXPECT_EQ(find.FindNext(rows, &row), Result::kFound);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(find.FindNext(rows, &row), Result::kFound);
  EXPECT_EQ(row, 1);
  // After the match in row 1 nothing else matches, so the search reports kNotFound, moves its
  // position back to 0, and the next call finds row 0 again.
  EXPECT_EQ(find.FindNext(rows, &row), Result::kNotFound);
  EXPECT_EQ(find.Position(), 0u);
  EXPECT_EQ(find.FindNext(rows, &row), Result::kFound);
  EXPECT_EQ(row, 0);
}

TEST_F(QuickFindTest, AMatchInTheLastRowIsFollowedByNotFound) {
  QuickFind find;
  find.Start(L"readme", last);
  long row = -1;
  EXPECT_EQ(find.FindNext(rows, &row), Result::kFound);
  EXPECT_EQ(row, 3);
  // A match in the last row is not found a second time in a row; the next call reports kNotFound.
  EXPECT_EQ(find.FindNext(rows, &row), Result::kNotFound);
}

TEST_F(QuickFindTest, EmptyTextOrBadPatternFindsNothingAndPaintsNothing) {
  QuickFind find;
  last.m_text = L"before";
  find.Start(L"", last);
  long row = -1;
  EXPECT_EQ(find.FindNext(rows, &row), Result::kNothing);
  EXPECT_FALSE(find.Matches(rows[0]));
  EXPECT_EQ(last.m_text, L"before");  // an empty text leaves the last search alone

  last.m_mode = SearchSettings::kModeRegex;
  find.Start(L"[unclosed", last);
  EXPECT_FALSE(find.HasFinder());
  EXPECT_EQ(find.FindNext(rows, &row), Result::kNothing);
  // A bad pattern is still stored as the last text, but it gives no finder, so FindNext reports
  // kNothing.
  EXPECT_EQ(last.m_text, L"[unclosed");

  // An unknown search mode also gives nothing to find, and so does an empty row list.
  last.m_mode = 7;
  find.Start(L"docs", last);
  EXPECT_EQ(find.FindNext(rows, &row), Result::kNothing);
  EXPECT_EQ(find.FindNext({}, &row), Result::kNothing);
}

TEST_F(QuickFindTest, RegularExpressionKeepsIgnoreWidthOff) {
  last.m_mode = SearchSettings::kModeRegex;
  auto item = fixture.File(fixture.root, L"xabcx", 1);
  const auto finder = hdx::MakeQuickFinder(L"abc", last);
  ASSERT_NE(finder, nullptr);
  // The regular-expression finder switches ignore-width off but keeps the name column on.
  EXPECT_EQ(finder->m_options.m_switches[SearchOptions::kIgnoreWidth], 0);
  EXPECT_EQ(finder->m_options.Column(COL_NAME), 1);
  QuickFind find;
  find.Start(L"abc", last);
  long row = -1;
  EXPECT_EQ(find.FindNext({item}, &row), Result::kFound);
  EXPECT_TRUE(find.Matches(item));
}

TEST_F(QuickFindTest, ResetKeepsThePosition) {
  QuickFind find;
  find.Start(L"o", last);
  long row = -1;
  ASSERT_EQ(find.FindNext(rows, &row), Result::kFound);
  find.Reset();
  // Position stays at 1, the row after the match in row 0, while the text and its matches are
  // gone.
  EXPECT_EQ(find.Position(), 1u);
  EXPECT_TRUE(find.Text().empty());
  EXPECT_FALSE(find.Matches(rows[0]));
}

}  // namespace
