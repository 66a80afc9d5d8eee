/*
 * Checks the frame layout helpers through their public results only. Band layouts are saved to
 * IniFile sections named Band_N, with an ID key and a BREAK key, and loaded back with kCreated as
 * the fallback. BandRows turns the break flags into row numbers. VerifyBarState checks a saved bar
 * string against a set of known pane names, and RouteFocus maps a (w, l, visible) triple to a
 * FocusTarget. Each test builds its own IniFile, so no state carries from one test to the next.
 */
#include "App/FrameLayout.h"

#include <gtest/gtest.h>

#include "Main/IniFile.h"

namespace {

using hdx::BarBand;
using hdx::FocusTarget;

// Bands in creation order, written as {id, second value, newRow}. Band 0 has newRow set, yet
// BandRows still puts it on row 0.
const std::vector<BarBand> kCreated = {{0, 400, true}, {1, 380, false}, {2, 220, false}};

TEST(BandLayout, NoSettingsKeepsTheCreationLayout) {
  IniFile ini;
  EXPECT_EQ(kCreated, hdx::LoadBandLayout(ini, kCreated));
  // A break on the first band starts no new row, so every band stays on row 0.
  EXPECT_EQ((std::vector<int>{0, 0, 0}), hdx::BandRows(kCreated));
}

TEST(BandLayout, SavedLayoutRoundTrips) {
  // The order is 2, 0, 1. Trace of the rows: band 2 is the first band, so its break is ignored
  // (row 0); band 0 has no break (row 0); band 1 has a break (row 1).
  const std::vector<BarBand> moved = {{2, 250, true}, {0, 410, false}, {1, 300, true}};
  IniFile ini;
  hdx::SaveBandLayout(ini, moved);
  // Sections are numbered by position, so Band_0 holds the id of the first band in the saved
  // order.
  EXPECT_EQ(2, ini.GetInt(L"Band_0", L"ID", -1));
  EXPECT_EQ(1, ini.GetInt(L"Band_2", L"BREAK", -1));
  // Each id 0..2 appears exactly once, so the saved order and flags are taken over in place of
  // kCreated.
  EXPECT_EQ(moved, hdx::LoadBandLayout(ini, kCreated));
  EXPECT_EQ((std::vector<int>{0, 0, 1}), hdx::BandRows(moved));
}

TEST(BandLayout, BreakIsSetOnlyByExactlyOne) {
  struct Case {
    const wchar_t* value;
    bool newRow;
  };
  // Only the exact text "1" sets the flag. Other numbers, negative numbers and non-numeric text
  // all read as no break.
  const Case cases[] = {{L"1", true}, {L"0", false}, {L"2", false}, {L"-1", false}, {L"x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + wcslen(c.value)));
    IniFile ini;
    ini.WriteString(L"Band_1", L"BREAK", c.value);
    // Index 1 of kCreated starts with newRow false, so only the "1" case can turn it true.
    EXPECT_EQ(c.newRow, hdx::LoadBandLayout(ini, kCreated)[1].newRow);
  }
}

// Id 7 is unknown and id 1 appears twice, so the saved order is rejected as a whole and the
// creation order is returned.
TEST(BandLayout, UnknownOrRepeatedIdsLeaveCreationOrder) {
  IniFile ini;
  ini.WriteInt(L"Band_0", L"ID", 7);
  ini.WriteInt(L"Band_1", L"ID", 1);
  ini.WriteInt(L"Band_2", L"ID", 1);
  const std::vector<BarBand> bands = hdx::LoadBandLayout(ini, kCreated);
  ASSERT_EQ(3u, bands.size());
  EXPECT_EQ(0, bands[0].id);
  EXPECT_EQ(1, bands[1].id);
  EXPECT_EQ(2, bands[2].id);
}

TEST(VerifyBarState, EveryNamedPaneMustExist) {
  const std::set<std::wstring> known = {L"toolbar", L"LogPanel", L"splitter"};
  // Captions may be empty or hold non-ASCII text. Segments without a name= entry, such as
  // dock_size, are not checked against the known set.
  EXPECT_TRUE(hdx::VerifyBarState(L"layout2|name=toolbar;caption=;state=1|name=LogPanel;caption=ログ|dock_size(5,0,0)=20|",
                                  known));
  // One name missing from the known set is enough to reject the whole string.
  EXPECT_FALSE(hdx::VerifyBarState(L"layout2|name=toolbar;state=1|name=Gone;state=2|", known));
  EXPECT_FALSE(hdx::VerifyBarState(L"garbage", known));
  EXPECT_FALSE(hdx::VerifyBarState(L"", known));
}

TEST(RouteFocus, Table) {
  struct Case {
    uintptr_t w;
    intptr_t l;
    bool visible;
    FocusTarget target;
  };
  // Traced rows: w 0 and 1 pick a target whatever the other inputs are. w 3 gives SearchResults
  // only when visible. w 4 depends on l: 2 gives FileList, or SearchResults when visible; 0 gives
  // Navigator; 3, 4 and -1 give None. w 5 gives None even when visible.
  const Case cases[] = {
      {0, 0, false, FocusTarget::Navigator},      {1, 0, false, FocusTarget::CatalogTree},
      {2, 0, true, FocusTarget::FileList},        {3, 0, false, FocusTarget::None},
      {3, 0, true, FocusTarget::SearchResults},   {4, 2, false, FocusTarget::FileList},
      {4, 2, true, FocusTarget::SearchResults},   {4, 0, false, FocusTarget::Navigator},
      {4, 4, false, FocusTarget::None},           {4, 3, false, FocusTarget::None},
      {5, 0, true, FocusTarget::None},            {4, -1, false, FocusTarget::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "/" << c.l << "/" << c.visible);
    EXPECT_EQ(c.target, hdx::RouteFocus(c.w, c.l, c.visible));
  }
}

}  // namespace
