/*
 * Holds the per-page copies of Options that the sheet edits, the tables the view and colour pages
 * draw from, and the copy between the model and Options in both directions. The constructor fills
 * every page's data at once, pages then edit only the model, and CopyBack writes all fields back
 * in page order, running the caller's steps at fixed points between them. Also lists the plug-in
 * files a folder holds.
 */
#include "App/OptionSheetModel.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "Main/ColumnDefinitionTable.h"
#include "platform/codepage.h"

namespace hdx {

// Each row names one cell of ViewPageData::widths: `array` picks the list (0, 1 or 2) and `kind`
// the index into its 74 slots. For example, row 13 "SearchResult: Size" is widths[1][10].
const WidthEntry kWidthEntries[36] = {
    {L"FileList: Name", 0, 0},            {L"FileList: Size", 0, 10},
    {L"FileList: Attr", 0, 11},           {L"FileList: Update Time", 0, 12},
    {L"FileList: Create Time", 0, 37},    {L"FileList: Elapsed Time", 0, 36},
    {L"FileList: MD5", 0, 13},            {L"FileList: CRC32", 0, 14},
    {L"FileList: SHA1", 0, 15},           {L"FileList: SHA2_256", 0, 16},
    {L"FileList: SHA2_512", 0, 17},       {L"FileList: Comment", 0, 8},
    {L"SearchResult: Name", 1, 0},        {L"SearchResult: Size", 1, 10},
    {L"SearchResult: Attr", 1, 11},       {L"SearchResult: Update Time", 1, 12},
    {L"SearchResult: Create Time", 1, 37}, {L"SearchResult: Elapsed Time", 1, 36},
    {L"SearchResult: MD5", 1, 13},        {L"SearchResult: CRC32", 1, 14},
    {L"SearchResult: SHA1", 1, 15},       {L"SearchResult: SHA2_256", 1, 16},
    {L"SearchResult: SHA2_512", 1, 17},   {L"SearchResult: Catalog", 1, 18},
    {L"SearchResult: Path", 1, 19},       {L"SearchResult: Comment", 1, 8},
    {L"SearchResult(Catalog): Name", 2, 0}, {L"SearchResult(Catalog): Time", 2, 1},
    {L"SearchResult(Catalog): Capacity", 2, 2}, {L"SearchResult(Catalog): FreeSpace", 2, 3},
    {L"SearchResult(Catalog): Category", 2, 4}, {L"SearchResult(Catalog): Root", 2, 5},
    {L"SearchResult(Catalog): Volume Name", 2, 6}, {L"SearchResult(Catalog): Volume SN", 2, 7},
    {L"SearchResult(Catalog): Comment", 2, 8}, {L"SearchResult(Catalog): Tag", 2, 9},
};

const wchar_t* const kColorPairNames[COLOR_SET_COUNT] = {
    L"基本", L"基本（選択）", L"ファイル", L"圧縮ファイル", L"フォルダ", L"選択", L"奇数行", L"偶数行", L"検索一致",
    L"プロパティパネル（ヘッダー）", L"プロパティパネル", L"プロパティパネル境界線（文字色＝フォーカス）",
    L"ツリーのライン", L"分割ウィンドウの境界線", L"分割ウィンドウの境界線（上左）",
    L"分割ウィンドウの境界線（右下）", L"サムネイル", L"サムネイルの境界線（上左）", L"サムネイルの境界線（右下）",
};

// Pairs 0 to 5 and 8 to 12 have an editable text colour; 6, 7 and every pair from 13 on do not.
bool IsTextColorEditable(int pair) { return (pair >= 0 && pair <= 5) || (pair >= 8 && pair <= 12); }

// Pairs 2, 3, 4 and 12 are the only ones whose back colour cannot be edited.
bool IsBackColorEditable(int pair) {
  return pair == 0 || pair == 1 || pair == 5 || (pair >= 6 && pair <= 11) || (pair >= 13 && pair < COLOR_SET_COUNT);
}

// True for pairs 2 to 4, for the odd and even rows (6, 7) and for the tree-line pair 12.
bool PreviewShowsRowColors(int pair) {
  return (pair >= 2 && pair <= 4) || pair == 6 || pair == 7 || pair == 12;
}

void ViewPageData::ResetWidths() {
  // Sets -1 in every slot of all three arrays, slots that no kWidthEntries row names included.
  for (auto& array : widths) array.fill(-1);
}

void ColorPageData::ApplyTheme(int theme) {
  // Any theme number other than 0 or 1 changes nothing.
  if (theme == 0) {
    ColorSchemeDefault2(&colors);
    splitBarColorDefault = 0;
  } else if (theme == 1) {
    ColorSchemeDefault1(&colors);
    splitBarColorDefault = 1;
  }
}

// Both ends are included, so 0 and 10 pass while -1 and 11 are refused.
bool IsLineSpacingValid(int value) { return value >= 0 && value <= 10; }

std::wstring LineSpacingRangeMessage() { return L"Enter an integer between 0 and 10."; }

OptionSheetModel::OptionSheetModel(const Options& o) {
  // The values bind by position to GeneralPageData's members, so this brace order must match the
  // struct's member order, or settings would swap silently.
  general = {o.EnableAutoDetect, o.EnableCheckContinue, o.EnableAutoLoadRecent, o.EmbeddedCatalogSetting,
             o.Unicode,          o.ShowDetailMakingCatalog, o.EnableRegistory, o.TempDir};
  // The font order is kFontNames' order, which the view page's list indexes; index 2 is the
  // file-list pane font.
  view.fonts = {o.FontFolderPane,        o.FontCatalogPane,   o.FontFileListPane,
                o.FontSearchResultPanel, o.FontPropertyPanel, o.FontLogPanel};
  view.lineHeight = o.LINE_HEIGHT;
  view.treeItemHeightSpace = o.TreeItemHeightSpace;
  // The three width arrays go in the order kWidthEntries numbers them: file list, search-result
  // items, search-result catalogs.
  view.widths = {o.FileListColumns.m_widths, o.SearchResultColumns.m_widths, o.SearchResultCatalogColumns.m_widths};
  view.saveColumnWidth = o.SaveColumnWidth;
  view.showFileListGrid = o.ShowFileListGrid;
  view.enableSimpleIcon = o.EnableSimpleIcon;
  view.showFolderSize = o.ShowFolderSize;
  view.showGridOnSearchResultPanel = o.ShowGridOnSearchResultPanel;
  view.searchResultShowToolBar = o.SearchResultShowToolBar;
  colors.colors = o.ColorSet;
  colors.splitBarColorDefault = o.SplitBarColorDefault;
  drives.enableAllDrives = o.EnableAllDrives;
  drives.drives = o.DriveEnabled;
  plugins.folder = o.SusiePluginDir;
}

void OptionSheetModel::CopyBack(Options& o, const AfterOk& after) const {
  o.EnableAutoDetect = general.enableAutoDetect;
  o.EnableCheckContinue = general.enableCheckContinue;
  o.Unicode = general.unicode;
  o.EnableAutoLoadRecent = general.enableAutoLoadRecent;
  o.EmbeddedCatalogSetting = general.embeddedCatalogSetting;
  o.EnableRegistory = general.enableRegistory;
  o.ShowDetailMakingCatalog = general.showDetailMakingCatalog;
  o.TempDir = general.tempDir;
  // The temporary-folder step runs right after TempDir is written and before the other pages, so
  // it sees the new path.
  if (after.setupTempFolder) after.setupTempFolder();

  o.FontFolderPane = view.fonts[0];
  o.FontCatalogPane = view.fonts[1];
  o.FontFileListPane = view.fonts[2];
  o.FontSearchResultPanel = view.fonts[3];
  o.FontPropertyPanel = view.fonts[4];
  o.FontLogPanel = view.fonts[5];
  o.TreeItemHeightSpace = view.treeItemHeightSpace;
  o.LINE_HEIGHT = view.lineHeight;
  o.ShowFileListGrid = view.showFileListGrid;
  o.EnableSimpleIcon = view.enableSimpleIcon;
  o.SaveColumnWidth = view.saveColumnWidth;
  o.ShowGridOnSearchResultPanel = view.showGridOnSearchResultPanel;
  o.FileListColumns.m_widths = view.widths[0];
  o.SearchResultColumns.m_widths = view.widths[1];
  o.SearchResultCatalogColumns.m_widths = view.widths[2];
  o.SearchResultShowToolBar = view.searchResultShowToolBar;
  o.ShowFolderSize = view.showFolderSize;

  o.ColorSet = colors.colors;
  o.SplitBarColorDefault = colors.splitBarColorDefault;

  o.EnableAllDrives = drives.enableAllDrives;
  o.DriveEnabled = drives.drives;

  // Only a changed folder is assigned, yet the reload step below runs on every OK that supplies
  // it.
  if (o.SusiePluginDir != plugins.folder) o.SusiePluginDir = plugins.folder;
  if (after.reloadPlugins) after.reloadPlugins();
  // settingsChanged runs last, once every field has been written into Options.
  if (after.settingsChanged) after.settingsChanged();
}

std::vector<std::wstring> ListPluginFiles(const std::wstring& folder) {
  std::vector<std::wstring> names;
  // An empty folder name gives an empty list without touching the file system.
  if (folder.empty()) return names;
  std::error_code ec;
  std::filesystem::directory_iterator it(platform::EncodeOsName(folder), ec);
  // A folder that cannot be opened gives an empty list rather than an exception.
  if (ec) return names;
  for (const auto& entry : it) {
    std::wstring name = platform::DecodeOsName(entry.path().filename().string());
    // A name shorter than four characters cannot end in ".spi".
    if (name.size() < 4) continue;
    std::wstring extension = name.substr(name.size() - 4);
    // Only the last four characters are lower-cased, so "A.SPI" and "a.Spi" match as well.
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    // is_regular_file leaves out directories named like plug-ins; an error while checking counts
    // as not a file.
    if (extension == L".spi" && entry.is_regular_file(ec)) names.push_back(std::move(name));
  }
  // The names are compared by wchar_t value, so upper-case names sort before lower-case ones.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hdx
