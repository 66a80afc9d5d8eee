// Every user setting of the program, read once from the settings file at
// start and written back once at exit; in between the fields are the only
// copy. The block also carries what the same file keeps for the system
// object: the default preset, the last search and the search history.
//
// Built, loaded and saved on the user-interface thread; workers read fields
// while a modal dialog keeps them from changing.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Columns/ColumnSetting.h"
#include "Main/ColorSet.h"
#include "Main/FramePlacement.h"
#include "Main/LogFont.h"
#include "Main/MakeCatalogPreset.h"
#include "Search/SearchSettings.h"
#include "util/MRUStringList.h"

class IniFile;

// Width and height of a pane of a splitter; -1 for none stored.
struct PaneSize {
  int32_t cx = -1;
  int32_t cy = -1;
  bool operator==(const PaneSize&) const = default;
};

// One switch per drive, keyed by mount point; a drive never switched off
// is on. The settings file keeps the mount points of the drives that are
// off, joined by "|".
class DriveSwitches {
 public:
  bool IsOn(const std::wstring& mountPoint) const { return m_off.count(mountPoint) == 0; }
  void Set(const std::wstring& mountPoint, bool on);
  void SetAllOn() { m_off.clear(); }
  const std::set<std::wstring>& OffDrives() const { return m_off; }

  // Pieces that are no absolute path are ignored.
  void FromText(const std::wstring& text);
  std::wstring ToText() const;

  bool operator==(const DriveSwitches&) const = default;

 private:
  std::set<std::wstring> m_off;
};

struct Options {
  // The values of a first start without a settings file.
  Options();

  // Sets the start values, then reads every key with them as defaults (or
  // the fixed default a key has). Reports "Load Option!". Also makes the
  // item texts follow ShowFolderSize.
  void Load(const IniFile& ini);
  // Writes every key in the order the settings file has always had them.
  // Reports "Save Option!".
  void Save(IniFile& ini) const;

  // Main window: the file keeps left, top, width and height.
  WinRect FrameRect;
  int32_t FrameShow;  // WS_MAXIMIZE, WS_MINIMIZE, 0, or -1 for none
  PaneSize WndSplit_Main_0_0;  // navigator
  PaneSize WndSplit_Main_0_1;  // catalog tree
  PaneSize WndSplit_Side_0_0;
  PaneSize WndSplit_Side_1_0;

  int32_t EnableAutoDetect;
  int32_t EnableCheckContinue;
  int32_t EnableDispCatalogs;
  int32_t EnableDispCatalogsInCategory;
  int32_t EnableAllDrives;
  DriveSwitches DriveEnabled;

  int32_t EnableAutoLoadRecent;
  int32_t FixedToolBar;
  int32_t ShowFileListGrid;
  int32_t ShowGridOnSearchResultPanel;
  int32_t SaveColumnWidth;
  int32_t EnableSimpleIcon;
  int32_t EmbeddedCatalogSetting;
  int32_t Unicode;
  int32_t ShowFolderSize;
  int32_t QuickSearchInFileList;
  std::wstring SusiePluginDir;
  int32_t EnableRegistory;
  int32_t ShowDetailMakingCatalog;
  std::wstring TempDir;

  int32_t PropColumnWidth_Name;
  int32_t PropColumnWidth_Value;

  std::vector<hdx::ColumnSettingPtr> ColumnSets;
  hdx::ColumnSetting FileListColumns;
  hdx::ColumnSetting SearchResultColumns;
  hdx::ColumnSetting SearchResultCatalogColumns;
  int32_t SearchResultShowToolBar;

  LogFontW FontFolderPane;
  LogFontW FontCatalogPane;
  LogFontW FontFileListPane;
  LogFontW FontSearchResultPanel;
  LogFontW FontPropertyPanel;
  LogFontW FontLogPanel;

  ::ColorSet ColorSet;
  int32_t SplitBarColorDefault;
  int32_t LINE_HEIGHT;
  int32_t TreeItemHeightSpace;

  // Print settings; margins in millimetres.
  int32_t MARGIN_UP;
  int32_t MARGIN_LEFT;
  int32_t MARGIN_BOTTOM;
  int32_t MARGIN_RIGHT;
  int32_t ENABLE_PAGENO;
  int32_t ITEM_NAME;
  int32_t ITEM_SIZE;
  int32_t ITEM_DATE_TIME;
  int32_t ITEM_DATE;

  int32_t ThumbWidth;  // largest stored thumbnail; read, never written
  int32_t ThumbHeight;
  int32_t ThumbDispWidth;  // shown in the file list
  int32_t ThumbDispHeight;
  int32_t TrackPos;  // thumbnail scale slider

  // Kept for the system object (its lastPreset, lastSearch, searchHistory).
  MakeCatalogPreset lastPreset;
  SearchSettings lastSearch;
  MRUStringList searchHistory;
};
