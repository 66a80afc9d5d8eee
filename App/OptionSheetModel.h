// The options sheet's data apart from its windows: each page's copy of the
// settings it edits, which pages have been shown, and the copy back into
// Options after OK in its fixed order. A page that was never shown keeps
// the copy made when the sheet was built, so OK changes nothing it holds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Main/ColorSet.h"
#include "util/LogFont.h"
#include "Main/Options.h"

namespace hdx {

enum class OptionPage { General = 0, View, Colors, Drives, Plugins };
inline constexpr int kOptionPageCount = 5;
inline constexpr const wchar_t* kOptionPageTitles[kOptionPageCount] = {L"一般", L"表示", L"配色", L"ドライブ設定",
                                                                      L"Susie Plugin"};

// One entry of the column-width list: its text, the width array (0 file
// list, 1 search-result items, 2 search-result catalogs) and column kind.
struct WidthEntry {
  const wchar_t* text;
  int array;
  int kind;
};
extern const WidthEntry kWidthEntries[36];

// The six fonts in the order the font list names them.
inline constexpr const wchar_t* kFontNames[6] = {L"フォルダーペイン", L"カタログペイン", L"ファイルリストペイン",
                                                L"検索結果パネル", L"プロパティパネル", L"ログパネル"};
// The 19 colour pairs' names, and which of each pair may be edited.
extern const wchar_t* const kColorPairNames[COLOR_SET_COUNT];
bool IsTextColorEditable(int pair);
bool IsBackColorEditable(int pair);
// Whether the preview shows a pair on the odd rows' back colour (upper
// half) and the even rows' (lower half) instead of its own back colour:
// the pairs drawn on list rows, the odd and even rows themselves included.
bool PreviewShowsRowColors(int pair);

inline constexpr const wchar_t* kThemeNames[2] = {L"Harrowdex 2.*", L"Harrowdex 1.*"};

struct GeneralPageData {
  int32_t enableAutoDetect = 0, enableCheckContinue = 0, enableAutoLoadRecent = 0, embeddedCatalogSetting = 0;
  int32_t unicode = 0, showDetailMakingCatalog = 0, enableRegistory = 0;
  std::wstring tempDir;
};

struct ViewPageData {
  std::array<LogFontW, 6> fonts{};
  int32_t lineHeight = 0, treeItemHeightSpace = 0;
  std::array<std::array<int, 74>, 3> widths{};
  int32_t saveColumnWidth = 0, showFileListGrid = 0, enableSimpleIcon = 0, showFolderSize = 0;
  int32_t showGridOnSearchResultPanel = 0, searchResultShowToolBar = 0;

  int& Width(int entry) { return widths[kWidthEntries[entry].array][kWidthEntries[entry].kind]; }
  // Every width back to -1 (automatic).
  void ResetWidths();
};

struct ColorPageData {
  ::ColorSet colors{};
  int32_t splitBarColorDefault = 0;
  // Theme 0 "Harrowdex 2.*": the second scheme, custom splitter colours;
  // theme 1 "Harrowdex 1.*": the first scheme, standard splitter colours.
  void ApplyTheme(int theme);
};

struct DrivePageData {
  int32_t enableAllDrives = 0;
  DriveSwitches drives;
};

struct PluginPageData {
  std::wstring folder;
};

// The "Enter an integer between %1 and %2." check of the spacing fields.
bool IsLineSpacingValid(int value);
std::wstring LineSpacingRangeMessage();

class OptionSheetModel {
 public:
  // Copies the settings of every page from `options`.
  explicit OptionSheetModel(const Options& options);

  void MarkShown(OptionPage page) { m_shown[static_cast<int>(page)] = true; }
  bool WasShown(OptionPage page) const { return m_shown[static_cast<int>(page)]; }

  GeneralPageData general;
  ViewPageData view;
  ColorPageData colors;
  DrivePageData drives;
  PluginPageData plugins;

  // The steps after OK that are not copies.
  struct AfterOk {
    std::function<void()> setupTempFolder;  // after the General page's copy
    std::function<void()> reloadPlugins;    // after the plug-in folder
    std::function<void()> settingsChanged;  // last
  };
  // Copies every page into `options` in the page order, with the steps
  // between.
  void CopyBack(Options& options, const AfterOk& after) const;

 private:
  std::array<bool, kOptionPageCount> m_shown{};
};

// The "*.spi" files of `folder` (matched without regard to case), sorted;
// empty when the folder does not exist.
std::vector<std::wstring> ListPluginFiles(const std::wstring& folder);

}  // namespace hdx
