/*
 * Tests Options, the settings record read from and written to an IniFile. Parsed, Loaded and Saved
 * pass text through IniFile::Parse, Options::Load, Options::Save and Serialize, so most checks
 * compare whole files or values read back from them. Shown, SetKinds, SetNames and KeysOf reduce
 * column settings, named column sets and file sections to plain vectors. The tests cover
 * first-start values, built-in column sets, a full round trip, key and section write order, keys
 * owned by others, fonts, colours, frame placement, disabled drives, search history and the
 * default preset.
 */
#include "Main/Options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Columns/ColumnDefinitionTable.h"
#include "Columns/ItemTexts.h"
#include "Main/ColumnSettingsIni.h"
#include "Main/IniFile.h"

namespace {

using Kinds = std::vector<int>;
using Texts = std::vector<std::wstring>;

IniFile Parsed(const std::string& bytes) {
  IniFile ini;
  ini.Parse(bytes);
  return ini;
}

// Loading empty text gives the values a first start uses when no settings file exists.
Options Loaded(const std::string& bytes) {
  Options options;
  options.Load(Parsed(bytes));
  return options;
}

// Saving into an empty IniFile means the output holds only what Save writes, in the order it
// writes it.
std::string Saved(const Options& options) {
  IniFile ini;
  options.Save(ini);
  return ini.Serialize();
}

// Kinds of a list setting by display position.
Kinds Shown(const hdx::ColumnSetting& list) {
  // m_order maps a display position to a slot of m_columns. The walk stops at the first -1 or
  // after COLUMN_KIND_COUNT positions. Example: m_columns {NAME, MD5, SIZE} with m_order {2, 0, 1,
  // -1} gives SIZE, NAME, MD5.
  Kinds kinds;
  for (int position = 0; position < COLUMN_KIND_COUNT && list.m_order[position] != -1; ++position)
    kinds.push_back(list.m_columns[list.m_order[position]]);
  return kinds;
}

// Kinds of a named set by position.
Kinds SetKinds(const hdx::ColumnSetting& set) {
  // Unlike Shown, m_order is ignored here: used slots are listed in slot order and -1 slots are
  // skipped.
  Kinds kinds;
  for (int kind : set.m_columns)
    if (kind != -1) kinds.push_back(kind);
  return kinds;
}

Texts SetNames(const Options& options) {
  Texts names;
  for (const hdx::ColumnSettingPtr& set : options.ColumnSets) names.push_back(set->m_name);
  return names;
}

// The keys of one section in file order.
Texts KeysOf(const std::string& file, const std::string& section) {
  // Lines are split on '\n'. A line starting with '[' turns `inside` on only for the exact header
  // of `section`. Any other line inside that holds '=' yields the text before its first '='. Keys
  // are widened byte by byte, so only ASCII keys come out right.
  Texts keys;
  bool inside = false;
  size_t pos = 0;
  while (pos < file.size()) {
    size_t end = file.find('\n', pos);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + section + "]";
    } else if (inside && line.find('=') != std::string::npos) {
      const std::string key = line.substr(0, line.find('='));
      keys.push_back(std::wstring(key.begin(), key.end()));
    }
  }
  return keys;
}

ColorSet Scheme2() {
  ColorSet colors;
  ColorSchemeDefault2(&colors);
  return colors;
}

// Loading sets the process-wide folder-size switch of the item texts; the
// tests that load it on put it back.
struct FolderSizeTextGuard {
  // The switch is captured when the guard is built and restored when it is destroyed, even if a
  // check fails in between.
  const bool saved = GetShowFolderSizeText();
  ~FolderSizeTextGuard() { SetShowFolderSizeText(saved); }
};

struct IntField {
  const char* name;
  int32_t actual;
  int32_t expected;
};

TEST(Options, FirstStartWithoutSettingsFile) {
  const Options o = Loaded("");
  const IntField kFields[] = {
      {"FrameShow", o.FrameShow, -1},
      {"navigator width", o.WndSplit_Main_0_0.cx, 200},
      {"navigator height", o.WndSplit_Main_0_0.cy, -1},
      {"catalog tree width", o.WndSplit_Main_0_1.cx, 200},
      {"side pane width", o.WndSplit_Side_1_0.cx, -1},
      {"EnableAutoDetect", o.EnableAutoDetect, 1},
      {"EnableCheckContinue", o.EnableCheckContinue, 1},
      {"EnableDispCatalogs", o.EnableDispCatalogs, 1},
      {"EnableDispCatalogsInCategory", o.EnableDispCatalogsInCategory, 0},
      {"EnableAllDrives", o.EnableAllDrives, 1},
      {"EnableAutoLoadRecent", o.EnableAutoLoadRecent, 1},
      {"FixedToolBar", o.FixedToolBar, 0},
      {"ShowFileListGrid", o.ShowFileListGrid, 0},
      {"ShowGridOnSearchResultPanel", o.ShowGridOnSearchResultPanel, 1},
      {"SaveColumnWidth", o.SaveColumnWidth, 0},
      {"EnableSimpleIcon", o.EnableSimpleIcon, 0},
      {"EmbeddedCatalogSetting", o.EmbeddedCatalogSetting, 1},
      {"Unicode", o.Unicode, 1},
      {"ShowFolderSize", o.ShowFolderSize, 0},
      {"QuickSearchInFileList", o.QuickSearchInFileList, 1},
      {"EnableRegistory", o.EnableRegistory, 1},
      {"ShowDetailMakingCatalog", o.ShowDetailMakingCatalog, 0},
      {"PropColumnWidth_Name", o.PropColumnWidth_Name, -1},
      {"SearchResultShowToolBar", o.SearchResultShowToolBar, 1},
      {"SplitBarColorDefault", o.SplitBarColorDefault, 0},
      {"LINE_HEIGHT", o.LINE_HEIGHT, 1},
      {"TreeItemHeightSpace", o.TreeItemHeightSpace, 6},
      {"MARGIN_LEFT", o.MARGIN_LEFT, 0},
      {"ITEM_DATE", o.ITEM_DATE, 0},
      {"ThumbWidth", o.ThumbWidth, 150},
      {"ThumbDispHeight", o.ThumbDispHeight, 150},
      {"TrackPos", o.TrackPos, 100},
      {"font height", o.FontLogPanel.lfHeight, 12},
      {"font weight", o.FontFolderPane.lfWeight, 400},
      {"font pitch and family", o.FontCatalogPane.lfPitchAndFamily, 0x20},
      {"history capacity", o.searchHistory.GetCapacity(), 20},
      {"history entries", o.searchHistory.GetCount(), 0},
      {"search mode", o.lastSearch.m_mode, SearchSettings::kModePlain},
      {"ignore case", o.lastSearch.m_options.m_switches[SearchOptions::kIgnoreCase], 0},
      {"ignore width", o.lastSearch.m_options.m_switches[SearchOptions::kIgnoreWidth], 1},
      {"files", o.lastSearch.m_options.m_switches[SearchOptions::kFiles], 1},
      {"inside archives", o.lastSearch.m_options.m_switches[SearchOptions::kInsideArchives], 1},
      {"target catalogs", o.lastSearch.m_options.m_switches[SearchOptions::kTargetCatalogs], 0},
      {"Name column searched", o.lastSearch.m_options.Column(COL_NAME), 1},
      {"Size column searched", o.lastSearch.m_options.Column(COL_SIZE), 0},
      {"preset thumb count", o.lastPreset.ThumbCount, 3},
      {"preset DVD info", o.lastPreset.OptionDvdInfo, 0},
      {"preset archive hash", o.lastPreset.ArchiveOptionHash, 1},
      {"preset filter type", o.lastPreset.FilterType, 0},
  };
  // Streaming the name into the failure message shows which setting differs, since all fields
  // share one loop.
  for (const IntField& f : kFields) EXPECT_EQ(f.expected, f.actual) << f.name;

  EXPECT_EQ(L"ＭＳ ゴシック", o.FontSearchResultPanel.lfFaceName);
  EXPECT_EQ(Scheme2(), o.ColorSet);
  EXPECT_EQ((Kinds{COL_NAME, COL_SIZE, COL_UPDATETIME}), Shown(o.FileListColumns));
  EXPECT_EQ((Kinds{COL_NAME, COL_CATALOG, COL_PATH}), Shown(o.SearchResultColumns));
  EXPECT_EQ((Kinds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Shown(o.SearchResultCatalogColumns));
  EXPECT_EQ((Texts{L"標準", L"ハッシュ", L"動画", L"サウンド", L"Exif"}), SetNames(o));
  // With no DisableDrives key, a mount point reads as enabled.
  EXPECT_TRUE(o.DriveEnabled.IsOn(L"/media/cdrom"));
  EXPECT_TRUE(o.TempDir.empty());
  EXPECT_TRUE(o.lastPreset.Name.empty());
  // FrameShow is -1 on a first start, and the "no show state" case below shows that -1 alone makes
  // a placement invalid.
  EXPECT_FALSE(IsFramePlacementValid(o.FrameRect, o.FrameShow));
}

TEST(Options, ConstructorGivesTheFirstStartValues) {
  // Comparing serialized files rather than members requires every saved key to match between a
  // default-constructed Options and one loaded from empty text.
  EXPECT_EQ(Saved(Loaded("")), Saved(Options()));
}

TEST(Options, BuiltInColumnSets) {
  const std::vector<hdx::ColumnSettingPtr> sets = MakeBuiltInColumnSets();
  ASSERT_EQ(5u, sets.size());
  EXPECT_EQ((Kinds{COL_NAME, COL_SIZE, COL_UPDATETIME}), SetKinds(*sets[0]));
  EXPECT_EQ((Kinds{COL_NAME, COL_CRC32, COL_MD5, COL_SHA1, COL_SHA2_256, COL_SHA2_512}), SetKinds(*sets[1]));
  EXPECT_EQ((Kinds{COL_NAME, COL_CODEC}), SetKinds(*sets[2]));
  // Only the counts of the last two sets are pinned: 12 and 14 used kinds.
  EXPECT_EQ(12u, SetKinds(*sets[3]).size());
  EXPECT_EQ(14u, SetKinds(*sets[4]).size());
  for (const hdx::ColumnSettingPtr& set : sets) {
    for (int position = 0; position < COLUMN_KIND_COUNT; ++position) {
      // In each built-in set, m_order is the identity for used slots and -1 for empty ones, and no
      // width is stored.
      EXPECT_EQ(set->m_columns[position] == -1 ? -1 : position, set->m_order[position]);
      EXPECT_EQ(-1, set->m_widths[position]);
    }
  }
}

// Builds an Options that differs from the defaults in every section. It includes non-ASCII paths,
// drive paths with a space, a filter item holding a comma, reordered columns, a dropped column set
// and a history with a smaller capacity.
Options Changed() {
  Options o;
  o.FrameRect = {10, 20, 810, 620};
  o.FrameShow = WS_MAXIMIZE;
  o.WndSplit_Main_0_0 = {250, 300};
  o.WndSplit_Side_1_0 = {7, 8};
  o.EnableAutoDetect = 0;
  o.EnableAllDrives = 0;
  o.DriveEnabled.Set(L"/media/usb stick", false);
  o.DriveEnabled.Set(L"/", false);
  o.ShowFileListGrid = 1;
  o.ShowFolderSize = 1;
  o.SusiePluginDir = L"/opt/spi";
  o.TempDir = L"/var/tmp/ハロー";
  o.PropColumnWidth_Value = 333;
  o.FontFileListPane = MakeSettingsFont(-16, L"Noto Sans CJK JP");
  ColorSchemeDefault1(&o.ColorSet);
  o.ColorSet[COLOR_SET_LIST_ODD].back = MakeRgb(1, 2, 3);
  o.SplitBarColorDefault = 1;
  o.LINE_HEIGHT = 4;
  o.MARGIN_LEFT = 15;
  o.MARGIN_BOTTOM = 20;
  o.ITEM_SIZE = 1;
  o.ThumbDispWidth = 96;
  o.TrackPos = 40;
  o.SearchResultShowToolBar = 0;

  // Clearing both arrays first leaves only the three slots set below in use.
  o.FileListColumns.m_columns.fill(-1);
  o.FileListColumns.m_order.fill(-1);
  o.FileListColumns.m_columns[0] = COL_NAME;
  o.FileListColumns.m_columns[1] = COL_MD5;
  o.FileListColumns.m_columns[2] = COL_SIZE;
  o.FileListColumns.m_order[0] = 2;  // Size, Name, MD5 on screen
  o.FileListColumns.m_order[1] = 0;
  o.FileListColumns.m_order[2] = 1;
  o.FileListColumns.m_widths[COL_MD5] = 240;
  // Swapping positions 0 and 3 of the identity order, so after a load Shown gives 3, 1, 2, 0, 4
  // and onwards.
  o.SearchResultCatalogColumns.m_order[0] = 3;  // FreeSpace dragged to the front
  o.SearchResultCatalogColumns.m_order[3] = 0;
  o.SearchResultCatalogColumns.m_widths[COL_TAG] = 90;
  // The last built-in set is removed, and it must stay removed once the file is loaded again;
  // `after` has four names.
  o.ColumnSets.pop_back();
  o.ColumnSets[0]->m_name = L"mine";
  o.ColumnSets[0]->m_widths[1] = 120;

  o.lastPreset.HashSHA1 = 1;
  o.lastPreset.FilterType = 2;
  o.lastPreset.InputFilter = {L"*.jpg", L"a,b"};
  o.lastPreset.ThumbVideoExts = L"mp4 mkv";
  o.lastSearch.m_mode = SearchSettings::kModeRegex;
  o.lastSearch.m_options.Column(COL_PATH) = 1;
  o.searchHistory.SetCapacity(5);
  // The entries are added oldest first, and Items returns them newest first.
  for (const wchar_t* text : {L"oldest", L"middle", L"newest"}) o.searchHistory.Add(text);
  return o;
}

TEST(Options, SaveAndLoadRoundTrip) {
  // The saved file has ShowFolderSize=1, which Load copies into the process-wide item-text switch,
  // so the guard restores it.
  FolderSizeTextGuard guard;
  const Options before = Changed();
  const std::string file = Saved(before);
  const Options after = Loaded(file);

  // Whatever was written is read back: saving again gives the same file.
  EXPECT_EQ(file, Saved(after));
  // The member checks confirm that each value landed in the right field, not only that the file
  // text survived.
  EXPECT_EQ(before.FrameRect, after.FrameRect);
  EXPECT_EQ(WS_MAXIMIZE, after.FrameShow);
  EXPECT_EQ(before.WndSplit_Side_1_0, after.WndSplit_Side_1_0);
  EXPECT_EQ(before.DriveEnabled, after.DriveEnabled);
  EXPECT_FALSE(after.DriveEnabled.IsOn(L"/media/usb stick"));
  EXPECT_EQ(L"/var/tmp/ハロー", after.TempDir);
  EXPECT_EQ(before.FontFileListPane, after.FontFileListPane);
  EXPECT_EQ(before.ColorSet, after.ColorSet);
  EXPECT_EQ(15, after.MARGIN_LEFT);
  EXPECT_EQ(20, after.MARGIN_BOTTOM);
  EXPECT_EQ(1, after.ITEM_SIZE);
  EXPECT_EQ(96, after.ThumbDispWidth);
  EXPECT_EQ((Kinds{COL_SIZE, COL_NAME, COL_MD5}), Shown(after.FileListColumns));
  EXPECT_EQ(240, after.FileListColumns.m_widths[COL_MD5]);
  EXPECT_EQ((Kinds{3, 1, 2, 0, 4, 5, 6, 7, 8, 9}), Shown(after.SearchResultCatalogColumns));
  EXPECT_EQ(90, after.SearchResultCatalogColumns.m_widths[COL_TAG]);
  EXPECT_EQ((Texts{L"mine", L"ハッシュ", L"動画", L"サウンド"}), SetNames(after));
  EXPECT_EQ(120, after.ColumnSets[0]->m_widths[1]);
  EXPECT_EQ(1, after.lastPreset.HashSHA1);
  EXPECT_EQ(2, after.lastPreset.FilterType);
  EXPECT_EQ((Texts{L"*.jpg", L"a,b"}), after.lastPreset.InputFilter);
  EXPECT_EQ(L"mp4 mkv", after.lastPreset.ThumbVideoExts);
  EXPECT_EQ(SearchSettings::kModeRegex, after.lastSearch.m_mode);
  EXPECT_EQ(1, after.lastSearch.m_options.Column(COL_PATH));
  EXPECT_EQ(5, after.searchHistory.GetCapacity());
  EXPECT_EQ((Texts{L"newest", L"middle", L"oldest"}), after.searchHistory.Items());
}

TEST(Options, LoadFollowsShowFolderSize) {
  FolderSizeTextGuard guard;
  // The returned Options is discarded, because only Load's effect on the item-text switch is
  // checked.
  Loaded("[General]\nShowFolderSize=1\n");
  EXPECT_TRUE(GetShowFolderSizeText());
  Loaded("[General]\nShowFolderSize=0\n");
  EXPECT_FALSE(GetShowFolderSizeText());
}

TEST(Options, SaveKeepsOtherOwnersKeys) {
  IniFile ini;
  ini.Parse(
      "[General]\n"
      "LINE_HEIGHT=3\n"
      "Announce_Shown=1\n"
      "[MainFrame-Bar0]\n"
      "BarID=59392\n");
  // Announce_Shown and section MainFrame-Bar0 are not written by Options. Saving into the same
  // IniFile must leave them, and the LINE_HEIGHT of 3 must come back unchanged.
  Options options;
  options.Load(ini);
  options.Save(ini);
  EXPECT_EQ(1, ini.GetInt(L"General", L"Announce_Shown", 0));
  EXPECT_EQ(59392, ini.GetInt(L"MainFrame-Bar0", L"BarID", 0));
  EXPECT_EQ(3, ini.GetInt(L"General", L"LINE_HEIGHT", 0));
}

TEST(Options, FontsComeFromTheirKeysOrTheCommonDefaults) {
  const Options o = Loaded(
      "[General]\n"
      "FONT_SIZE=-13\n"
      "FONT_FACE=Noto Sans\n"
      "FontLogPanel_Size=20\n"
      "FontLogPanel_Face=0123456789012345678901234567890123456789\n"
      "FontPropertyPanel_Face=𠮷123456789012345678901234567890\n");
  // The folder pane has no keys of its own, so it takes FONT_SIZE and FONT_FACE.
  EXPECT_EQ(-13, o.FontFolderPane.lfHeight);
  EXPECT_EQ(L"Noto Sans", o.FontFolderPane.lfFaceName);
  // The log panel's own keys win over the common ones.
  EXPECT_EQ(20, o.FontLogPanel.lfHeight);
  // Face names are cut to 31 UTF-16 units. The 40-character name keeps its first 31 characters.
  EXPECT_EQ(L"0123456789012345678901234567890", o.FontLogPanel.lfFaceName);
  // The first character takes two UTF-16 units.
  EXPECT_EQ(L"𠮷12345678901234567890123456789", o.FontPropertyPanel.lfFaceName);
  const std::string saved = Saved(o);
  // The common font keys are read but never written back.
  EXPECT_EQ(std::string::npos, saved.find("FONT_SIZE"));
  EXPECT_EQ(std::string::npos, saved.find("FONT_FACE"));
}

TEST(Options, ColoursReadOnlyTheUsedKeys) {
  const Options o = Loaded(
      "[General]\n"
      "COLOR_SET_BASE_TEXT=255\n"
      "COLOR_SET_SPLITBAR_TEXT=255\n"
      "COLOR_SET_SPLITBAR_BACK=65280\n");
  // MakeRgb packs red in the low byte (0x00FF9900 for 0, 153, 255 below), so 255 is pure red and
  // 65280 is pure green.
  EXPECT_EQ(MakeRgb(255, 0, 0), o.ColorSet[COLOR_SET_BASE].text);
  // COLOR_SET_SPLITBAR_TEXT=255 is present but ignored, and the text colour stays 0.
  EXPECT_EQ(0u, o.ColorSet[COLOR_SET_SPLITBAR].text);
  EXPECT_EQ(MakeRgb(0, 255, 0), o.ColorSet[COLOR_SET_SPLITBAR].back);
}

TEST(Options, ColorSchemes) {
  // A null set is returned as null. Otherwise each scheme returns the pointer it was given.
  EXPECT_EQ(nullptr, ColorSchemeDefault1(nullptr));
  EXPECT_EQ(nullptr, ColorSchemeDefault2(nullptr));
  ColorSet colors;
  colors[COLOR_SET_THUMB].text = 5;
  EXPECT_EQ(&colors, ColorSchemeDefault1(&colors));
  EXPECT_EQ(MakeRgb(64, 64, 102), colors[COLOR_SET_BASE_SEL].back);
  EXPECT_EQ(MakeRgb(244, 244, 244), colors[COLOR_SET_LIST_ODD].back);
  // Scheme 1 leaves the thumbnail text colour alone, so the 5 set beforehand survives.
  EXPECT_EQ(5u, colors[COLOR_SET_THUMB].text);
  ColorSchemeDefault2(&colors);
  EXPECT_EQ(MakeRgb(0, 153, 255), colors[COLOR_SET_BASE_SEL].back);
  EXPECT_EQ(MakeRgb(51, 51, 51), colors[COLOR_SET_THUMB_RIGHT_BOTTOM].back);
  EXPECT_EQ(0x00FF9900u, MakeRgb(0, 153, 255));
}

TEST(Options, WriteOrder) {
  const std::string file = Saved(Options());
  EXPECT_EQ((Texts{L"ENABLE_DISK_EJECT", L"ENABLE_AUTOSAVE", L"ENABLE_BROWSE_ARCHIVE", L"ENABLE_MD5",
                   L"HASH_CRC32", L"HASH_SHA1", L"HASH_SHA2_256", L"HASH_SHA2_512", L"FILTER_TYPE",
                   L"ENABLE_THUMB_IMAGE", L"ENABLE_THUMB_VIDEO", L"THUMB_IMAGE_EXTS", L"THUMB_VIDEO_EXTS",
                   L"THUMB_WIDTH", L"THUMB_HEIGHT", L"THUMB_COUNT", L"THUMB_INTERVAL", L"THUMB_MIN_WIDTH",
                   L"THUMB_MIN_HEIGHT", L"THUMB_REBUILD", L"INPUT_FILTER", L"EXCLUDE_FILTER",
                   L"OPTION_VIDEO_CODEC", L"OPTION_MP3TAG", L"OPTION_ORDER_INDEX", L"OPTION_EXIF",
                   L"OPTION_DVDINFO", L"ARCHIVE_OPTION_HASH", L"ARCHIVE_OPTION_THUMB",
                   L"ARCHIVE_OPTION_VIDEO_CODEC", L"ARCHIVE_OPTION_MP3TAG", L"ARCHIVE_OPTION_EXIF",
                   L"OPTION_VIDEO_CODEC_EXTS", L"OPTION_MP3TAG_EXTS"}),
            KeysOf(file, "DefaultPreset"));
  EXPECT_EQ((Texts{L"MARGIN_LEFT", L"MARGIN_UP", L"MARGIN_RIGHT", L"MARGIN_BOTTOM", L"ENABLE_PAGENO",
                   L"ITEM_NAME", L"ITEM_SIZE", L"ITEM_DATE_TIME", L"ITEM_DATE"}),
            KeysOf(file, "Print"));
  EXPECT_EQ((Texts{L"DispWidth", L"DispHeight", L"TrackPos"}), KeysOf(file, "Thumb"));

  const Texts general = KeysOf(file, "General");
  Texts colours;
  for (const std::wstring& key : general)
    if (key.rfind(L"COLOR_SET_", 0) == 0) colours.push_back(key);
  // 38 keys are 19 entries times TEXT and BACK, matching the list in GeneralWriteOrder.
  ASSERT_EQ(38u, colours.size());
  const Texts kFirstColours = {L"COLOR_SET_LIST_FILE_TEXT", L"COLOR_SET_LIST_FILE_BACK",
                               L"COLOR_SET_LIST_FOLDER_TEXT", L"COLOR_SET_LIST_FOLDER_BACK",
                               L"COLOR_SET_LIST_ARC_TEXT"};
  EXPECT_EQ(kFirstColours, Texts(colours.begin(), colours.begin() + 5));
  EXPECT_EQ(L"COLOR_SET_PROP_BORDER_BACK", colours.back());
  EXPECT_EQ(L"FontFolderPane_Size", general.front());
  EXPECT_EQ(L"SearchResultShowToolBar", general.back());

  // Sections in the order of their first key.
  Texts sections;
  // The search starts at the first '[' and then looks only for "\n[", so a '[' in the middle of a
  // line never counts as a section. `begin` skips the newline when there is one.
  for (size_t pos = file.find('['); pos != std::string::npos; pos = file.find("\n[", pos + 1)) {
    const size_t begin = file[pos] == '[' ? pos + 1 : pos + 2;
    const std::string name = file.substr(begin, file.find(']', begin) - begin);
    sections.push_back(std::wstring(name.begin(), name.end()));
  }
  EXPECT_EQ((Texts{L"General", L"ColumnSet", L"Print", L"DefaultPreset", L"SearchSetting",
                   L"SearchMRUList", L"Thumb"}),
            sections);
}

bool IsListColumnKey(const std::wstring& key) {
  for (const wchar_t* prefix : {L"FileListColumn", L"SearchResultColumn", L"SearchResultCatalogColumn"})
    if (key.rfind(prefix, 0) == 0) return true;
  return false;
}

// Every key of section "General" in the order a save writes it; the list
// column keys, whose order their own tests pin, stand in one run.
TEST(Options, GeneralWriteOrder) {
  Texts expected;
  for (const wchar_t* font : {L"FontFolderPane", L"FontCatalogPane", L"FontFileListPane", L"FontSearchResultPanel",
                              L"FontPropertyPanel", L"FontLogPanel"}) {
    expected.push_back(std::wstring(font) + L"_Size");
    expected.push_back(std::wstring(font) + L"_Face");
  }
  for (const wchar_t* entry : {L"LIST_FILE", L"LIST_FOLDER", L"LIST_ARC", L"LIST_SELECT", L"LIST_ODD", L"LIST_EVEN",
                               L"LIST_SEARCH_MATCH", L"BASE", L"BASE_SEL", L"TREE_LINE", L"SPLITBAR",
                               L"SPLITBAR_LEFT_TOP", L"SPLITBAR_RIGHT_BOTTOM", L"THUMB", L"THUMB_LEFT_TOP",
                               L"THUMB_RIGHT_BOTTOM", L"PROP_HEAD", L"PROP_VALUE", L"PROP_BORDER"}) {
    expected.push_back(L"COLOR_SET_" + std::wstring(entry) + L"_TEXT");
    expected.push_back(L"COLOR_SET_" + std::wstring(entry) + L"_BACK");
  }
  const Texts kRest = {
      L"SplitBarColorDefault", L"LINE_HEIGHT", L"TreeItemHeightSpace", L"FrameWindowX", L"FrameWindowY",
      L"FrameWindowW", L"FrameWindowH", L"FrameWindowShow", L"WndSplit_Main_0_0_W", L"WndSplit_Main_0_0_H",
      L"WndSplit_Main_0_1_W", L"WndSplit_Main_0_1_H", L"WndSplit_Side_0_0_W", L"WndSplit_Side_0_0_H",
      L"WndSplit_Side_1_0_W", L"WndSplit_Side_1_0_H", L"PropColumnWidth_Name", L"PropColumnWidth_Value",
      L"EnableAutoLoadRecent", L"FixedToolBar", L"ShowFileListGrid", L"ShowGridOnSearchResultPanel",
      L"SaveColumnWidth", L"EnableSimpleIcon", L"EmbeddedCatalogSetting", L"Unicode", L"ShowFolderSize",
      L"QuickSearchInFileList", L"SusiePluginDir", L"EnableRegistory", L"ShowDetailMakingCatalog", L"TempDir",
      L"EnableAutoDetect", L"EnableCheckContinue", L"EnableDispCatalogs", L"EnableDispCatalogsInCategory",
      L"EnableAllDrives", L"DisableDrives", L"(list columns)", L"SearchResultShowToolBar"};
  expected.insert(expected.end(), kRest.begin(), kRest.end());

  Texts written;
  // Consecutive list-column keys collapse into one "(list columns)" marker. Font keys come first
  // in General, so `written` is not empty when the first list-column key arrives.
  for (const std::wstring& key : KeysOf(Saved(Options()), "General")) {
    if (!IsListColumnKey(key)) {
      written.push_back(key);
    } else if (written.back() != L"(list columns)") {
      written.push_back(L"(list columns)");
    }
  }
  EXPECT_EQ(expected, written);
}

TEST(Options, FramePlacementKeysKeepLeftTopWidthHeight) {
  const Options o = Loaded(
      "[General]\nFrameWindowX=100\nFrameWindowY=50\nFrameWindowW=800\nFrameWindowH=600\n"
      "FrameWindowShow=0\n");
  // The rect is built as X and Y for the corner, with right = X + W and bottom = Y + H: 100 + 800
  // = 900 and 50 + 600 = 650.
  EXPECT_EQ((WinRect{100, 50, 900, 650}), o.FrameRect);
  EXPECT_TRUE(IsFramePlacementValid(o.FrameRect, o.FrameShow));

  // Numbers that overflow the sum still come back as they were.
  const Options wide = Loaded("[General]\nFrameWindowX=2147483000\nFrameWindowW=2147483000\n");
  const IniFile saved = Parsed(Saved(wide));
  EXPECT_EQ(2147483000, saved.GetInt(L"General", L"FrameWindowW", 0));
  EXPECT_FALSE(IsFramePlacementValid(wide.FrameRect, 0));
}

struct PlacementCase {
  const char* name;
  WinRect rect;
  int32_t show;
  bool valid;
};

TEST(Options, IsFramePlacementValid) {
  // A negative corner passes only when maximized, and the all-negative placement fails even when
  // maximized. A width of 32767 passes while 100000 fails.
  const PlacementCase kCases[] = {
      {"normal", {10, 10, 810, 610}, 0, true},
      {"no show state", {10, 10, 810, 610}, -1, false},
      {"negative corner, normal", {-5, 10, 800, 600}, 0, false},
      {"negative corner, maximized", {-5, 10, 800, 600}, WS_MAXIMIZE, true},
      {"nothing stored, maximized", {-1, -1, -2, -2}, WS_MAXIMIZE, false},
      {"nothing stored, minimized", {-1, -1, -2, -2}, WS_MINIMIZE, false},
      {"empty", {10, 10, 10, 610}, 0, false},
      {"upside down", {10, 610, 810, 10}, 0, false},
      {"huge", {0, 0, 100000, 600}, 0, false},
      {"far away", {0, 0x7FFF0000, 800, 0x7FFF0000 + 600}, WS_MAXIMIZE, false},
      {"widest", {0, 0, 32767, 32767}, 0, true},
  };
  for (const PlacementCase& c : kCases) EXPECT_EQ(c.valid, IsFramePlacementValid(c.rect, c.show)) << c.name;
}

TEST(Options, DisableDrivesHoldsMountPoints) {
  // Empty entries and entries not starting with '/' (adZ, relative) are dropped. ToText joins what
  // is left with '|'.
  const Options o = Loaded("[General]\nDisableDrives=/media/cd||adZ|/mnt/b|relative\n");
  EXPECT_FALSE(o.DriveEnabled.IsOn(L"/media/cd"));
  EXPECT_FALSE(o.DriveEnabled.IsOn(L"/mnt/b"));
  EXPECT_TRUE(o.DriveEnabled.IsOn(L"adZ"));
  EXPECT_TRUE(o.DriveEnabled.IsOn(L"relative"));
  EXPECT_EQ(L"/media/cd|/mnt/b", o.DriveEnabled.ToText());

  Options on = o;
  on.DriveEnabled.Set(L"/media/cd", true);
  on.DriveEnabled.Set(L"/mnt/b", true);
  // With every drive on, the key is still written, with an empty value; an absent key would return
  // "absent".
  EXPECT_EQ(L"", Parsed(Saved(on)).GetString(L"General", L"DisableDrives", L"absent"));
}

struct HistoryCase {
  const char* name;
  const char* file;
  int capacity;
  Texts items;
};

TEST(Options, SearchHistorySize) {
  // Capacity is clamped to 0 through 1000, and Str keys at or past the capacity are ignored (Str3
  // for 3, Str1000 for 1000). Empty texts are skipped. 4294967295 is read as -1, which gives 0.
  const HistoryCase kCases[] = {
      {"absent", "", 20, {}},
      {"oldest last", "Size=3\nStr0=new\nStr1=mid\nStr2=old\nStr3=beyond\n", 3, {L"new", L"mid", L"old"}},
      {"empty texts skipped", "Size=3\nStr0=a\nStr1=\n", 3, {L"a"}},
      {"zero keeps nothing", "Size=0\nStr0=a\n", 0, {}},
      {"negative", "Size=-5\nStr0=a\n", 0, {}},
      {"above the limit", "Size=5000\nStr0=a\nStr999=b\nStr1000=c\n", 1000, {L"a", L"b"}},
      {"huge", "Size=2000000000\nStr0=a\n", 1000, {L"a"}},
      {"wrapped to negative", "Size=4294967295\nStr0=a\n", 0, {}},
  };
  for (const HistoryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Options o = Loaded(std::string("[SearchMRUList]\n") + c.file);
    EXPECT_EQ(c.capacity, o.searchHistory.GetCapacity());
    EXPECT_EQ(c.items, o.searchHistory.Items());
  }
}

TEST(Options, EmptyHistorySavesOnlyItsSize) {
  IniFile ini;
  ini.Parse("[SearchMRUList]\nSize=0\nStr5=kept\n");
  Options o;
  o.Load(ini);
  o.Save(ini);
  // Save writes Size but no Str keys for an empty history, so the Str5 already in the file is left
  // in place.
  EXPECT_EQ((Texts{L"Size", L"Str5"}), KeysOf(ini.Serialize(), "SearchMRUList"));
  EXPECT_EQ(0, ini.GetInt(L"SearchMRUList", L"Size", 1));
}

TEST(Options, DefaultPresetFilterType) {
  const struct {
    const char* value;
    int32_t expected;
  } kCases[] = {{"3", 3}, {"0", 0}, {"4", 0}, {"-1", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    const Options o = Loaded(std::string("[DefaultPreset]\nFILTER_TYPE=") + c.value + "\n");
    EXPECT_EQ(c.expected, o.lastPreset.FilterType);
  }
}

TEST(Options, DefaultPresetLosesNameAndRoot) {
  Options o;
  o.lastPreset.Name = L"preset";
  o.lastPreset.RootFolder = L"photos";
  o.lastPreset.Comment = L"not stored";
  // Name, RootFolder and Comment are not stored in DefaultPreset, so all three come back empty.
  const Options back = Loaded(Saved(o));
  EXPECT_TRUE(back.lastPreset.Name.empty());
  EXPECT_TRUE(back.lastPreset.RootFolder.empty());
  EXPECT_TRUE(back.lastPreset.Comment.empty());
}

}  // namespace
