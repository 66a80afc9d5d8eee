#include "Main/Options.h"

#include <cstdint>
#include <string>

#include "Columns/ItemTexts.h"
#include "Main/ColumnSettingsIni.h"
#include "Main/DefaultPresetIni.h"
#include "Main/IniFile.h"
#include "Main/LibraryLog.h"
#include "Main/SearchSettingsIni.h"
#include "libfqx/log/fqx_logging.h"

namespace {

constexpr wchar_t kGeneral[] = L"General";
constexpr wchar_t kPrint[] = L"Print";
constexpr wchar_t kThumb[] = L"Thumb";

constexpr int32_t kDefaultFontSize = 12;
constexpr wchar_t kDefaultFontFace[] = L"ＭＳ ゴシック";

struct FontKey {
  const wchar_t* name;
  LogFontW Options::*field;
};

const FontKey kFonts[] = {
    {L"FontFolderPane", &Options::FontFolderPane},
    {L"FontCatalogPane", &Options::FontCatalogPane},
    {L"FontFileListPane", &Options::FontFileListPane},
    {L"FontSearchResultPanel", &Options::FontSearchResultPanel},
    {L"FontPropertyPanel", &Options::FontPropertyPanel},
    {L"FontLogPanel", &Options::FontLogPanel},
};

struct IntKey {
  const wchar_t* key;
  int32_t Options::*field;
};

const IntKey kLineKeys[] = {
    {L"SplitBarColorDefault", &Options::SplitBarColorDefault},
    {L"LINE_HEIGHT", &Options::LINE_HEIGHT},
    {L"TreeItemHeightSpace", &Options::TreeItemHeightSpace},
};

struct PaneKey {
  const wchar_t* name;
  PaneSize Options::*field;
  int32_t widthDefault;
};

const PaneKey kPanes[] = {
    {L"WndSplit_Main_0_0", &Options::WndSplit_Main_0_0, 200},
    {L"WndSplit_Main_0_1", &Options::WndSplit_Main_0_1, 200},
    {L"WndSplit_Side_0_0", &Options::WndSplit_Side_0_0, -1},
    {L"WndSplit_Side_1_0", &Options::WndSplit_Side_1_0, -1},
};

// The general keys, written in this order after the window placement.
const IntKey kGeneralKeys[] = {
    {L"EnableAutoLoadRecent", &Options::EnableAutoLoadRecent},
    {L"FixedToolBar", &Options::FixedToolBar},
    {L"ShowFileListGrid", &Options::ShowFileListGrid},
    {L"ShowGridOnSearchResultPanel", &Options::ShowGridOnSearchResultPanel},
    {L"SaveColumnWidth", &Options::SaveColumnWidth},
    {L"EnableSimpleIcon", &Options::EnableSimpleIcon},
    {L"EmbeddedCatalogSetting", &Options::EmbeddedCatalogSetting},
    {L"Unicode", &Options::Unicode},
    {L"ShowFolderSize", &Options::ShowFolderSize},
    {L"QuickSearchInFileList", &Options::QuickSearchInFileList},
};

const IntKey kGeneralKeysAfterPaths[] = {
    {L"EnableRegistory", &Options::EnableRegistory},
    {L"ShowDetailMakingCatalog", &Options::ShowDetailMakingCatalog},
};

const IntKey kDriveKeys[] = {
    {L"EnableAutoDetect", &Options::EnableAutoDetect},
    {L"EnableCheckContinue", &Options::EnableCheckContinue},
    {L"EnableDispCatalogs", &Options::EnableDispCatalogs},
    {L"EnableDispCatalogsInCategory", &Options::EnableDispCatalogsInCategory},
    {L"EnableAllDrives", &Options::EnableAllDrives},
};

const IntKey kPrintKeys[] = {
    {L"MARGIN_LEFT", &Options::MARGIN_LEFT},
    {L"MARGIN_UP", &Options::MARGIN_UP},
    {L"MARGIN_RIGHT", &Options::MARGIN_RIGHT},
    {L"MARGIN_BOTTOM", &Options::MARGIN_BOTTOM},
    {L"ENABLE_PAGENO", &Options::ENABLE_PAGENO},
    {L"ITEM_NAME", &Options::ITEM_NAME},
    {L"ITEM_SIZE", &Options::ITEM_SIZE},
    {L"ITEM_DATE_TIME", &Options::ITEM_DATE_TIME},
    {L"ITEM_DATE", &Options::ITEM_DATE},
};

template <size_t N>
void ReadCurrent(const IniFile& ini, const wchar_t* section, Options& o, const IntKey (&keys)[N]) {
  for (const IntKey& k : keys) o.*k.field = ini.GetInt(section, k.key, o.*k.field);
}

template <size_t N>
void Write(IniFile& ini, const wchar_t* section, const Options& o, const IntKey (&keys)[N]) {
  for (const IntKey& k : keys) ini.WriteInt(section, k.key, o.*k.field);
}

std::wstring ColorKey(ColorSetEntry entry, const wchar_t* part) {
  return L"COLOR_SET_" + std::wstring(kColorSetInfo[entry].name) + part;
}

// Window placement arithmetic wraps as the 32-bit Windows program's does,
// so any stored numbers come back unchanged.
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

void SetStartValues(Options& o) {
  o.FrameRect = {-1, -1, -2, -2};
  o.FrameShow = -1;
  o.WndSplit_Main_0_0 = {200, -1};
  o.WndSplit_Main_0_1 = {200, -1};
  o.WndSplit_Side_0_0 = {};
  o.WndSplit_Side_1_0 = {};
  o.EnableAutoDetect = 1;
  o.EnableCheckContinue = 1;
  o.EnableDispCatalogs = 1;
  o.EnableDispCatalogsInCategory = 0;
  o.EnableAllDrives = 1;
  o.DriveEnabled.SetAllOn();
  o.EnableAutoLoadRecent = 1;
  o.FixedToolBar = 0;
  o.ShowFileListGrid = 0;
  o.ShowGridOnSearchResultPanel = 1;
  o.SaveColumnWidth = 0;
  o.EnableSimpleIcon = 0;
  o.EmbeddedCatalogSetting = 1;
  o.Unicode = 1;
  o.ShowFolderSize = 0;
  o.QuickSearchInFileList = 1;
  o.SusiePluginDir.clear();
  o.EnableRegistory = 1;
  o.ShowDetailMakingCatalog = 0;
  o.TempDir.clear();
  o.PropColumnWidth_Name = -1;
  o.PropColumnWidth_Value = -1;
  o.ColumnSets.clear();
  o.FileListColumns.Clear();
  o.SearchResultColumns.Clear();
  o.SearchResultCatalogColumns.Clear();
  o.SearchResultShowToolBar = 1;
  for (const FontKey& f : kFonts) o.*f.field = MakeSettingsFont(kDefaultFontSize, kDefaultFontFace);
  o.ColorSet = {};
  ColorSchemeDefault2(&o.ColorSet);
  o.SplitBarColorDefault = 0;
  o.LINE_HEIGHT = 1;
  o.TreeItemHeightSpace = 6;
  for (const IntKey& k : kPrintKeys) o.*k.field = 0;
  o.ThumbWidth = 150;
  o.ThumbHeight = 150;
  o.ThumbDispWidth = 150;
  o.ThumbDispHeight = 150;
  o.TrackPos = 100;
  o.lastPreset = MakeCatalogPreset();
  o.lastSearch = SearchSettings();
  SetStartSearchSettings(o.lastSearch);
  o.searchHistory.SetCapacity(0);
}

void ReadKeys(const IniFile& ini, Options& o) {
  const int32_t fontSize = ini.GetInt(kGeneral, L"FONT_SIZE", kDefaultFontSize);
  const std::wstring fontFace = ini.GetString(kGeneral, L"FONT_FACE", kDefaultFontFace);
  for (const FontKey& f : kFonts) {
    const std::wstring name = f.name;
    o.*f.field = MakeSettingsFont(ini.GetInt(kGeneral, name + L"_Size", fontSize),
                                  ini.GetString(kGeneral, name + L"_Face", fontFace));
  }

  for (int entry = 0; entry < COLOR_SET_COUNT; ++entry) {
    const ColorSetEntry e = static_cast<ColorSetEntry>(entry);
    ColorPair& pair = o.ColorSet[e];
    if (kColorSetInfo[e].textUsed)
      pair.text = static_cast<COLORREF>(ini.GetInt(kGeneral, ColorKey(e, L"_TEXT"), static_cast<int32_t>(pair.text)));
    pair.back = static_cast<COLORREF>(ini.GetInt(kGeneral, ColorKey(e, L"_BACK"), static_cast<int32_t>(pair.back)));
  }

  ReadCurrent(ini, kGeneral, o, kLineKeys);

  const int32_t x = ini.GetInt(kGeneral, L"FrameWindowX", -1);
  const int32_t y = ini.GetInt(kGeneral, L"FrameWindowY", -1);
  const int32_t w = ini.GetInt(kGeneral, L"FrameWindowW", -1);
  const int32_t h = ini.GetInt(kGeneral, L"FrameWindowH", -1);
  o.FrameRect = {x, y, WrapAdd(x, w), WrapAdd(y, h)};
  o.FrameShow = ini.GetInt(kGeneral, L"FrameWindowShow", -1);
  for (const PaneKey& p : kPanes) {
    const std::wstring name = p.name;
    o.*p.field = {ini.GetInt(kGeneral, name + L"_W", p.widthDefault), ini.GetInt(kGeneral, name + L"_H", -1)};
  }
  o.PropColumnWidth_Name = ini.GetInt(kGeneral, L"PropColumnWidth_Name", -1);
  o.PropColumnWidth_Value = ini.GetInt(kGeneral, L"PropColumnWidth_Value", -1);
  ReadCurrent(ini, kGeneral, o, kGeneralKeys);
  o.SusiePluginDir = ini.GetString(kGeneral, L"SusiePluginDir", o.SusiePluginDir);
  ReadCurrent(ini, kGeneral, o, kGeneralKeysAfterPaths);
  o.TempDir = ini.GetString(kGeneral, L"TempDir", o.TempDir);

  o.ColumnSets = LoadColumnSets(ini);
  ListColumnSettings lists;
  LoadListColumnSettings(ini, lists);
  o.FileListColumns = lists.fileList;
  o.SearchResultColumns = lists.searchItems;
  o.SearchResultCatalogColumns = lists.searchCatalogs;

  ReadCurrent(ini, kGeneral, o, kDriveKeys);
  o.DriveEnabled.FromText(ini.GetString(kGeneral, L"DisableDrives", L""));

  LoadSearchSettings(ini, o.lastSearch);
  LoadSearchHistory(ini, o.searchHistory);
  o.SearchResultShowToolBar = ini.GetInt(kGeneral, L"SearchResultShowToolBar", o.SearchResultShowToolBar);
  o.lastPreset = LoadDefaultPreset(ini);

  o.ThumbWidth = ini.GetInt(kThumb, L"Width", 150);
  o.ThumbHeight = ini.GetInt(kThumb, L"Height", 150);
  o.ThumbDispWidth = ini.GetInt(kThumb, L"DispWidth", 150);
  o.ThumbDispHeight = ini.GetInt(kThumb, L"DispHeight", 150);
  o.TrackPos = ini.GetInt(kThumb, L"TrackPos", 100);

  // Written at every exit, so read back: the print settings survive a restart.
  ReadCurrent(ini, kPrint, o, kPrintKeys);
}

}  // namespace

void DriveSwitches::Set(const std::wstring& mountPoint, bool on) {
  if (on) {
    m_off.erase(mountPoint);
  } else {
    m_off.insert(mountPoint);
  }
}

void DriveSwitches::FromText(const std::wstring& text) {
  m_off.clear();
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(L'|', pos);
    if (end == std::wstring::npos) end = text.size();
    if (end > pos && text[pos] == L'/') m_off.insert(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

std::wstring DriveSwitches::ToText() const {
  std::wstring text;
  for (const std::wstring& mountPoint : m_off) {
    if (!text.empty()) text += L'|';
    text += mountPoint;
  }
  return text;
}

Options::Options() {
  SetStartValues(*this);
  ReadKeys(IniFile(), *this);
}

void Options::Load(const IniFile& ini) {
  SetStartValues(*this);
  ReadKeys(ini, *this);
  SetShowFolderSizeText(ShowFolderSize != 0);
  hdx::LibraryLogLine(LOG_CHANNEL_INFO, L"Load Option!");
}

void Options::Save(IniFile& ini) const {
  for (const FontKey& f : kFonts) {
    const std::wstring name = f.name;
    ini.WriteInt(kGeneral, name + L"_Size", (this->*f.field).lfHeight);
    ini.WriteString(kGeneral, name + L"_Face", (this->*f.field).lfFaceName);
  }
  for (ColorSetEntry e : kColorSetWriteOrder) {
    ini.WriteInt(kGeneral, ColorKey(e, L"_TEXT"), static_cast<int32_t>(ColorSet[e].text));
    ini.WriteInt(kGeneral, ColorKey(e, L"_BACK"), static_cast<int32_t>(ColorSet[e].back));
  }
  Write(ini, kGeneral, *this, kLineKeys);

  ini.WriteInt(kGeneral, L"FrameWindowX", FrameRect.left);
  ini.WriteInt(kGeneral, L"FrameWindowY", FrameRect.top);
  ini.WriteInt(kGeneral, L"FrameWindowW", WrapSub(FrameRect.right, FrameRect.left));
  ini.WriteInt(kGeneral, L"FrameWindowH", WrapSub(FrameRect.bottom, FrameRect.top));
  ini.WriteInt(kGeneral, L"FrameWindowShow", FrameShow);
  for (const PaneKey& p : kPanes) {
    const std::wstring name = p.name;
    ini.WriteInt(kGeneral, name + L"_W", (this->*p.field).cx);
    ini.WriteInt(kGeneral, name + L"_H", (this->*p.field).cy);
  }
  ini.WriteInt(kGeneral, L"PropColumnWidth_Name", PropColumnWidth_Name);
  ini.WriteInt(kGeneral, L"PropColumnWidth_Value", PropColumnWidth_Value);
  Write(ini, kGeneral, *this, kGeneralKeys);
  ini.WriteString(kGeneral, L"SusiePluginDir", SusiePluginDir);
  Write(ini, kGeneral, *this, kGeneralKeysAfterPaths);
  ini.WriteString(kGeneral, L"TempDir", TempDir);
  Write(ini, kGeneral, *this, kDriveKeys);
  ini.WriteString(kGeneral, L"DisableDrives", DriveEnabled.ToText());

  SaveListColumnSettings(ini, {FileListColumns, SearchResultColumns, SearchResultCatalogColumns});
  SaveColumnSets(ini, ColumnSets);
  Write(ini, kPrint, *this, kPrintKeys);
  SaveDefaultPreset(ini, lastPreset);
  SaveSearchSettings(ini, lastSearch);
  SaveSearchHistory(ini, searchHistory);
  ini.WriteInt(kGeneral, L"SearchResultShowToolBar", SearchResultShowToolBar);
  ini.WriteInt(kThumb, L"DispWidth", ThumbDispWidth);
  ini.WriteInt(kThumb, L"DispHeight", ThumbDispHeight);
  ini.WriteInt(kThumb, L"TrackPos", TrackPos);
  hdx::LibraryLogLine(LOG_CHANNEL_INFO, L"Save Option!");
}
