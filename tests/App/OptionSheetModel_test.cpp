/*
 * Checks OptionSheetModel, which copies Options into per-page fields (general, plugins, view,
 * colors) that the sheet edits. CopyBack writes those fields back into Options. It takes three
 * callbacks and runs them in a fixed order: one after the temporary folder is written, one after
 * the plugin folder, and one at the end. The remaining tests cover the static tables the pages
 * use: column width entries, colour pair editability, the line spacing range and the plugin file
 * listing.
 */
#include "App/OptionSheetModel.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Even with no edits, all three callbacks run, in order. Every option compared keeps its value, so
// the copy out and back loses nothing.
TEST(OptionSheetModel, UnchangedOkKeepsEveryOptionButStillReloadsAndBroadcasts) {
  Options options;
  options.TempDir = L"/tmp/x";
  options.DriveEnabled.Set(L"/media/a", false);
  const Options before = options;
  hdx::OptionSheetModel model(options);
  std::vector<std::string> steps;
  model.CopyBack(options, {[&] { steps.push_back("temp"); }, [&] { steps.push_back("plugins"); },
                           [&] { steps.push_back("changed"); }});
  EXPECT_EQ((std::vector<std::string>{"temp", "plugins", "changed"}), steps);
  EXPECT_EQ(before.TempDir, options.TempDir);
  EXPECT_EQ(before.DriveEnabled, options.DriveEnabled);
  EXPECT_EQ(before.ColorSet, options.ColorSet);
  EXPECT_EQ(before.FileListColumns.m_widths, options.FileListColumns.m_widths);
}

TEST(OptionSheetModel, CopyBackOrderRunsTempFolderAfterGeneralAndPluginsAfterFolder) {
  Options options;
  hdx::OptionSheetModel model(options);
  model.general.tempDir = L"/new/temp";
  model.plugins.folder = L"/spi";
  model.view.lineHeight = 7;
  std::wstring tempSeen;
  std::wstring folderSeen;
  int lineSeen = -1;
  // The first callback sees the new TempDir but not yet the View page's line height, because the
  // View page is copied later. A null third callback is accepted.
  model.CopyBack(options, {[&] {
                             tempSeen = options.TempDir;
                             lineSeen = options.LINE_HEIGHT;
                           },
                           [&] { folderSeen = options.SusiePluginDir; }, nullptr});
  EXPECT_EQ(L"/new/temp", tempSeen);
  EXPECT_NE(7, lineSeen);  // the View page comes after the temporary folder
  EXPECT_EQ(L"/spi", folderSeen);
  EXPECT_EQ(7, options.LINE_HEIGHT);
}

TEST(OptionSheetModel, WidthEntriesMapToTheirArraysAndKinds) {
  // Entry 1 has kind 10, and Width(1) below reads FileListColumns.m_widths[10]. So an entry's kind
  // picks the slot within the array its array field selects.
  ASSERT_EQ(36u, std::size(hdx::kWidthEntries));
  EXPECT_STREQ(L"FileList: Size", hdx::kWidthEntries[1].text);
  EXPECT_EQ(10, hdx::kWidthEntries[1].kind);
  EXPECT_EQ(1, hdx::kWidthEntries[23].array);
  EXPECT_EQ(18, hdx::kWidthEntries[23].kind);
  EXPECT_EQ(2, hdx::kWidthEntries[35].array);
  EXPECT_EQ(9, hdx::kWidthEntries[35].kind);
  Options options;
  options.FileListColumns.m_widths[10] = 80;
  hdx::OptionSheetModel model(options);
  EXPECT_EQ(80, model.view.Width(1));
  // -1 is written back into the options unchanged, so CopyBack keeps the automatic marker.
  model.view.Width(1) = -1;  // "適用" with -1: automatic
  model.CopyBack(options, {});
  EXPECT_EQ(-1, options.FileListColumns.m_widths[10]);
  // ResetWidths sets every slot of every width array to -1, including slots edited by hand.
  model.view.widths[2][3] = 5;
  model.view.ResetWidths();
  for (const auto& array : model.view.widths)
    for (int w : array) EXPECT_EQ(-1, w);
}

TEST(OptionSheetModel, ThemesAndEditableColours) {
  Options options;
  hdx::OptionSheetModel model(options);
  // Theme index 1 loads ColorSchemeDefault1 and index 0 loads ColorSchemeDefault2. Each theme also
  // sets its own split bar default.
  model.colors.ApplyTheme(1);
  ColorSet first;
  ColorSchemeDefault1(&first);
  EXPECT_EQ(first, model.colors.colors);
  EXPECT_EQ(1, model.colors.splitBarColorDefault);
  model.colors.ApplyTheme(0);
  ColorSet second;
  ColorSchemeDefault2(&second);
  EXPECT_EQ(second, model.colors.colors);
  EXPECT_EQ(0, model.colors.splitBarColorDefault);
  // One flag per colour pair, indexed up to COLOR_SET_COUNT. A pair may have an editable text
  // colour, an editable back colour or both.
  const bool text[19] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  const bool back[19] = {1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
  // The odd and even rows are previewed as rows, though their back colour
  // is edited.
  const bool rows[19] = {0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  for (int pair = 0; pair < COLOR_SET_COUNT; ++pair) {
    EXPECT_EQ(text[pair], hdx::IsTextColorEditable(pair)) << pair;
    EXPECT_EQ(back[pair], hdx::IsBackColorEditable(pair)) << pair;
    EXPECT_EQ(rows[pair], hdx::PreviewShowsRowColors(pair)) << pair;
  }
  EXPECT_STREQ(L"分割ウィンドウの境界線（右下）", hdx::kColorPairNames[15]);
}

TEST(OptionSheetModel, LineSpacingRangeAndPluginListing) {
  // The accepted range is 0 to 10, both ends inclusive.
  EXPECT_TRUE(hdx::IsLineSpacingValid(0));
  EXPECT_TRUE(hdx::IsLineSpacingValid(10));
  EXPECT_FALSE(hdx::IsLineSpacingValid(11));
  EXPECT_FALSE(hdx::IsLineSpacingValid(-1));
  EXPECT_EQ(L"Enter an integer between 0 and 10.", hdx::LineSpacingRangeMessage());
  hdxtest::TempDir dir;
  // Only the two .spi files are listed, whatever the case of their extension. Names come back
  // without the folder, A.SPI before b.spi. The .txt file is left out.
  dir.Write("b.spi", "");
  dir.Write("A.SPI", "");
  dir.Write("c.txt", "");
  // The narrow temp path is widened one char per byte, which keeps an ASCII path as it is.
  const std::vector<std::wstring> found = hdx::ListPluginFiles(std::wstring(dir.path().begin(), dir.path().end()));
  EXPECT_EQ((std::vector<std::wstring>{L"A.SPI", L"b.spi"}), found);
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(hdx::ListPluginFiles(L"/no/such/folder").empty());
}

}  // namespace
