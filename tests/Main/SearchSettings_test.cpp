/*
 * Checks SearchSettings. A new record starts empty and zeroed, column switches sit after the
 * target switches in one switch array, and a copy holds its own values.
 */
#include "Main/SearchSettings.h"

#include <algorithm>
#include <iterator>
#include <new>

#include <gtest/gtest.h>

namespace {

TEST(SearchSettings, NewRecordIsAllZero) {
  // Built over dirty memory, so leftover bytes would show.
  alignas(SearchSettings) unsigned char storage[sizeof(SearchSettings)];
  // Fill with 0xA5 so any field the constructor leaves unset reads as nonzero.
  std::fill(std::begin(storage), std::end(storage), 0xA5);
  auto* settings = new (storage) SearchSettings;

  EXPECT_TRUE(settings->m_text.empty());
  EXPECT_TRUE(settings->m_tag.empty());
  EXPECT_EQ(0, settings->m_mode);
  EXPECT_EQ(0u, settings->m_categoryId);
  for (int i = 0; i < SearchOptions::kSwitchCount; ++i) EXPECT_EQ(0, settings->m_options.m_switches[i]) << "switch " << i;
  settings->~SearchSettings();
}

TEST(SearchSettings, ColumnSwitchesFollowTheSevenTargetSwitches) {
  SearchOptions options;
  options.Column(0) = 1;
  options.Column(73) = 1;
  // Column(i) is m_switches[7 + i]: Column(0) lands at 7 and Column(73) at 80, the last of the 81.
  EXPECT_EQ(81, SearchOptions::kSwitchCount);
  EXPECT_EQ(1, options.m_switches[7]);
  EXPECT_EQ(1, options.m_switches[80]);
  EXPECT_EQ(0, options.m_switches[SearchOptions::kInsideArchives]);
}

TEST(SearchSettings, CopyTakesEveryField) {
  SearchSettings source;
  source.m_text = L"abc";
  source.m_mode = SearchSettings::kModeRegex;
  source.m_options.m_switches[SearchOptions::kIgnoreWidth] = 1;
  source.m_options.Column(5) = 1;
  source.m_categoryId = 42;
  source.m_tag = L"photo";

  const SearchSettings copy = source;
  // Changing the source after copying shows that the copy holds its own switches.
  source.m_options.Column(5) = 0;
  EXPECT_EQ(L"abc", copy.m_text);
  EXPECT_EQ(2, copy.m_mode);
  EXPECT_EQ(1, copy.m_options.m_switches[1]);
  EXPECT_EQ(1, copy.m_options.Column(5));
  EXPECT_EQ(42u, copy.m_categoryId);
  EXPECT_EQ(L"photo", copy.m_tag);
}

}  // namespace
