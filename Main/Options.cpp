/*
 * Loads and saves Options through one table, kKeys, where each entry names a section, a key, a
 * kind and a member pointer to the field it fills. SetStartValues walks the table to give every
 * field its start value; ReadKeys walks it again and reads each key with the field's present value
 * as default, so an absent key keeps the start value. Save walks it in the same order and writes
 * every entry not marked read-only. Settings kept in several keys, or loaded by another module,
 * are Group entries carrying their own start, read and write functions.
 */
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

// Every Text, Pane and Font entry lives in the General section.
constexpr wchar_t kGeneral[] = L"General";
constexpr wchar_t kPrint[] = L"Print";
constexpr wchar_t kThumb[] = L"Thumb";

// Start size and face of every font, and the fallback when FONT_SIZE or FONT_FACE is absent.
constexpr int32_t kDefaultFontSize = 12;
constexpr wchar_t kDefaultFontFace[] = L"ＭＳ ゴシック";

// The shared defaults of the six fonts; read, never written.
struct FontDefaults {
  // Unlike other kinds, a font whose _Size or _Face key is absent takes these values, not its
  // field's present value.
  int32_t size;
  std::wstring face;
};

// Settings stored in several keys that belong together, or by a module of
// their own.
struct Group {
  // start sets the group's fields to their start values, read fills them from a file, write stores
  // all of them.
  void (*start)(Options&);
  void (*read)(const IniFile&, Options&);
  void (*write)(IniFile&, const Options&);
};

enum class Kind { kInt, kText, kPane, kFont, kGroup };

// Each helper below sets only the member pointer its kind uses and leaves the rest null; a group
// entry has neither section nor key.
struct OptionKey {
  const wchar_t* section;
  const wchar_t* key;  // a pane's or a font's key without its "_W"/"_H" or "_Size"/"_Face"
  Kind kind;
  int32_t Options::*number;
  std::wstring Options::*text;
  PaneSize Options::*pane;
  LogFontW Options::*font;
  const Group* group;
  int32_t start;  // a number's start value, a pane's start width; texts start empty
  // False only for ReadOnlyInt entries: read, but skipped by WriteKey, so the file keeps whatever
  // it held for those keys.
  bool written;
};

constexpr OptionKey Int(const wchar_t* section, const wchar_t* key, int32_t Options::*field, int32_t start) {
  return {section, key, Kind::kInt, field, nullptr, nullptr, nullptr, nullptr, start, true};
}
constexpr OptionKey ReadOnlyInt(const wchar_t* section, const wchar_t* key, int32_t Options::*field, int32_t start) {
  return {section, key, Kind::kInt, field, nullptr, nullptr, nullptr, nullptr, start, false};
}
constexpr OptionKey Text(const wchar_t* key, std::wstring Options::*field) {
  return {kGeneral, key, Kind::kText, nullptr, field, nullptr, nullptr, nullptr, 0, true};
}
constexpr OptionKey Pane(const wchar_t* key, PaneSize Options::*field, int32_t startWidth) {
  return {kGeneral, key, Kind::kPane, nullptr, nullptr, field, nullptr, nullptr, startWidth, true};
}
constexpr OptionKey Font(const wchar_t* key, LogFontW Options::*field) {
  return {kGeneral, key, Kind::kFont, nullptr, nullptr, nullptr, field, nullptr, 0, true};
}
constexpr OptionKey Keys(const Group& group) {
  return {nullptr, nullptr, Kind::kGroup, nullptr, nullptr, nullptr, nullptr, &group, 0, true};
}

// An entry named N gives the keys COLOR_SET_N_TEXT and COLOR_SET_N_BACK.
std::wstring ColorKey(ColorSetEntry entry, const wchar_t* part) {
  return L"COLOR_SET_" + std::wstring(kColorSetInfo[entry].name) + part;
}

// Window placement arithmetic wraps as the 32-bit Windows program's does,
// so any stored numbers come back unchanged.
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

const Group kColours = {
    [](Options& o) {
      // Clears every pair, then lays the default scheme over it.
      o.ColorSet = {};
      ColorSchemeDefault2(&o.ColorSet);
    },
    [](const IniFile& ini, Options& o) {
      // Each entry reads with its scheme colours as defaults; _TEXT is read only where the text
      // colour is used, though the write stores both keys for every entry in its order.
      for (int entry = 0; entry < COLOR_SET_COUNT; ++entry) {
        const ColorSetEntry e = static_cast<ColorSetEntry>(entry);
        ColorPair& pair = o.ColorSet[e];
        if (kColorSetInfo[e].textUsed)
          pair.text =
              static_cast<COLORREF>(ini.GetInt(kGeneral, ColorKey(e, L"_TEXT"), static_cast<int32_t>(pair.text)));
        pair.back = static_cast<COLORREF>(ini.GetInt(kGeneral, ColorKey(e, L"_BACK"), static_cast<int32_t>(pair.back)));
      }
    },
    [](IniFile& ini, const Options& o) {
      // The write order decides where new colour keys appear in a file that lacks them.
      for (ColorSetEntry e : kColorSetWriteOrder) {
        ini.WriteInt(kGeneral, ColorKey(e, L"_TEXT"), static_cast<int32_t>(o.ColorSet[e].text));
        ini.WriteInt(kGeneral, ColorKey(e, L"_BACK"), static_cast<int32_t>(o.ColorSet[e].back));
      }
    },
};

// The file keeps left, top, width and height.
const Group kFrameRect = {
    [](Options& o) {
      // These write back as width and height -1, the values a read takes for absent keys: -2 minus
      // -1 is -1.
      o.FrameRect = {-1, -1, -2, -2};
    },
    [](const IniFile& ini, Options& o) {
      const int32_t x = ini.GetInt(kGeneral, L"FrameWindowX", -1);
      const int32_t y = ini.GetInt(kGeneral, L"FrameWindowY", -1);
      const int32_t w = ini.GetInt(kGeneral, L"FrameWindowW", -1);
      const int32_t h = ini.GetInt(kGeneral, L"FrameWindowH", -1);
      // Example: x = 2147483647 and w = 1 give right = -2147483648, and the write's WrapSub turns
      // that back into 1.
      o.FrameRect = {x, y, WrapAdd(x, w), WrapAdd(y, h)};
    },
    [](IniFile& ini, const Options& o) {
      ini.WriteInt(kGeneral, L"FrameWindowX", o.FrameRect.left);
      ini.WriteInt(kGeneral, L"FrameWindowY", o.FrameRect.top);
      ini.WriteInt(kGeneral, L"FrameWindowW", WrapSub(o.FrameRect.right, o.FrameRect.left));
      ini.WriteInt(kGeneral, L"FrameWindowH", WrapSub(o.FrameRect.bottom, o.FrameRect.top));
    },
};

const Group kDisableDrives = {
    [](Options& o) { o.DriveEnabled.SetAllOn(); },
    [](const IniFile& ini, Options& o) { o.DriveEnabled.FromText(ini.GetString(kGeneral, L"DisableDrives", L"")); },
    [](IniFile& ini, const Options& o) { ini.WriteString(kGeneral, L"DisableDrives", o.DriveEnabled.ToText()); },
};

const Group kListColumns = {
    [](Options& o) {
      o.FileListColumns.Clear();
      o.SearchResultColumns.Clear();
      o.SearchResultCatalogColumns.Clear();
    },
    [](const IniFile& ini, Options& o) {
      // All three lists are read into one ListColumnSettings, then copied out field by field.
      ListColumnSettings lists;
      LoadListColumnSettings(ini, lists);
      o.FileListColumns = lists.fileList;
      o.SearchResultColumns = lists.searchItems;
      o.SearchResultCatalogColumns = lists.searchCatalogs;
    },
    [](IniFile& ini, const Options& o) {
      SaveListColumnSettings(ini, {o.FileListColumns, o.SearchResultColumns, o.SearchResultCatalogColumns});
    },
};

const Group kColumnSets = {
    [](Options& o) { o.ColumnSets.clear(); },
    [](const IniFile& ini, Options& o) { o.ColumnSets = LoadColumnSets(ini); },
    [](IniFile& ini, const Options& o) { SaveColumnSets(ini, o.ColumnSets); },
};

const Group kDefaultPreset = {
    [](Options& o) { o.lastPreset = MakeCatalogPreset(); },
    [](const IniFile& ini, Options& o) { o.lastPreset = LoadDefaultPreset(ini); },
    [](IniFile& ini, const Options& o) { SaveDefaultPreset(ini, o.lastPreset); },
};

const Group kLastSearch = {
    [](Options& o) {
      // Default construction alone is not the start value; SetStartSearchSettings adjusts it.
      o.lastSearch = SearchSettings();
      SetStartSearchSettings(o.lastSearch);
    },
    [](const IniFile& ini, Options& o) { LoadSearchSettings(ini, o.lastSearch); },
    [](IniFile& ini, const Options& o) { SaveSearchSettings(ini, o.lastSearch); },
};

const Group kSearchHistory = {
    [](Options& o) { o.searchHistory.SetCapacity(0); },
    [](const IniFile& ini, Options& o) { LoadSearchHistory(ini, o.searchHistory); },
    [](IniFile& ini, const Options& o) { SaveSearchHistory(ini, o.searchHistory); },
};

// Every setting in the order a save writes it. A key is read with its
// field's present value as default, which after the start values is the
// value of the last column.
const OptionKey kKeys[] = {
    Font(L"FontFolderPane", &Options::FontFolderPane),
    Font(L"FontCatalogPane", &Options::FontCatalogPane),
    Font(L"FontFileListPane", &Options::FontFileListPane),
    Font(L"FontSearchResultPanel", &Options::FontSearchResultPanel),
    Font(L"FontPropertyPanel", &Options::FontPropertyPanel),
    Font(L"FontLogPanel", &Options::FontLogPanel),
    Keys(kColours),
    Int(kGeneral, L"SplitBarColorDefault", &Options::SplitBarColorDefault, 0),
    Int(kGeneral, L"LINE_HEIGHT", &Options::LINE_HEIGHT, 1),
    Int(kGeneral, L"TreeItemHeightSpace", &Options::TreeItemHeightSpace, 6),
    Keys(kFrameRect),
    Int(kGeneral, L"FrameWindowShow", &Options::FrameShow, -1),
    Pane(L"WndSplit_Main_0_0", &Options::WndSplit_Main_0_0, 200),
    Pane(L"WndSplit_Main_0_1", &Options::WndSplit_Main_0_1, 200),
    Pane(L"WndSplit_Side_0_0", &Options::WndSplit_Side_0_0, -1),
    Pane(L"WndSplit_Side_1_0", &Options::WndSplit_Side_1_0, -1),
    Int(kGeneral, L"PropColumnWidth_Name", &Options::PropColumnWidth_Name, -1),
    Int(kGeneral, L"PropColumnWidth_Value", &Options::PropColumnWidth_Value, -1),
    Int(kGeneral, L"EnableAutoLoadRecent", &Options::EnableAutoLoadRecent, 1),
    Int(kGeneral, L"FixedToolBar", &Options::FixedToolBar, 0),
    Int(kGeneral, L"ShowFileListGrid", &Options::ShowFileListGrid, 0),
    Int(kGeneral, L"ShowGridOnSearchResultPanel", &Options::ShowGridOnSearchResultPanel, 1),
    Int(kGeneral, L"SaveColumnWidth", &Options::SaveColumnWidth, 0),
    Int(kGeneral, L"EnableSimpleIcon", &Options::EnableSimpleIcon, 0),
    Int(kGeneral, L"EmbeddedCatalogSetting", &Options::EmbeddedCatalogSetting, 1),
    Int(kGeneral, L"Unicode", &Options::Unicode, 1),
    Int(kGeneral, L"ShowFolderSize", &Options::ShowFolderSize, 0),
    Int(kGeneral, L"QuickSearchInFileList", &Options::QuickSearchInFileList, 1),
    Text(L"SusiePluginDir", &Options::SusiePluginDir),
    Int(kGeneral, L"EnableRegistory", &Options::EnableRegistory, 1),
    Int(kGeneral, L"ShowDetailMakingCatalog", &Options::ShowDetailMakingCatalog, 0),
    Text(L"TempDir", &Options::TempDir),
    Int(kGeneral, L"EnableAutoDetect", &Options::EnableAutoDetect, 1),
    Int(kGeneral, L"EnableCheckContinue", &Options::EnableCheckContinue, 1),
    Int(kGeneral, L"EnableDispCatalogs", &Options::EnableDispCatalogs, 1),
    Int(kGeneral, L"EnableDispCatalogsInCategory", &Options::EnableDispCatalogsInCategory, 0),
    Int(kGeneral, L"EnableAllDrives", &Options::EnableAllDrives, 1),
    Keys(kDisableDrives),
    Keys(kListColumns),
    Keys(kColumnSets),
    // Written at every exit, so read back: the print settings survive a restart.
    Int(kPrint, L"MARGIN_LEFT", &Options::MARGIN_LEFT, 0),
    Int(kPrint, L"MARGIN_UP", &Options::MARGIN_UP, 0),
    Int(kPrint, L"MARGIN_RIGHT", &Options::MARGIN_RIGHT, 0),
    Int(kPrint, L"MARGIN_BOTTOM", &Options::MARGIN_BOTTOM, 0),
    Int(kPrint, L"ENABLE_PAGENO", &Options::ENABLE_PAGENO, 0),
    Int(kPrint, L"ITEM_NAME", &Options::ITEM_NAME, 0),
    Int(kPrint, L"ITEM_SIZE", &Options::ITEM_SIZE, 0),
    Int(kPrint, L"ITEM_DATE_TIME", &Options::ITEM_DATE_TIME, 0),
    Int(kPrint, L"ITEM_DATE", &Options::ITEM_DATE, 0),
    Keys(kDefaultPreset),
    Keys(kLastSearch),
    Keys(kSearchHistory),
    Int(kGeneral, L"SearchResultShowToolBar", &Options::SearchResultShowToolBar, 1),
    ReadOnlyInt(kThumb, L"Width", &Options::ThumbWidth, 150),
    ReadOnlyInt(kThumb, L"Height", &Options::ThumbHeight, 150),
    Int(kThumb, L"DispWidth", &Options::ThumbDispWidth, 150),
    Int(kThumb, L"DispHeight", &Options::ThumbDispHeight, 150),
    Int(kThumb, L"TrackPos", &Options::TrackPos, 100),
};

// Panes start at the table's width with height -1, texts empty and fonts at the default size and
// face; groups run their own start.
void SetStartValues(Options& o) {
  for (const OptionKey& k : kKeys) {
    switch (k.kind) {
      case Kind::kInt:
        o.*k.number = k.start;
        break;
      case Kind::kText:
        (o.*k.text).clear();
        break;
      case Kind::kPane:
        o.*k.pane = {k.start, -1};
        break;
      case Kind::kFont:
        o.*k.font = MakeSettingsFont(kDefaultFontSize, kDefaultFontFace);
        break;
      case Kind::kGroup:
        k.group->start(o);
        break;
    }
  }
}

void ReadKey(const IniFile& ini, const OptionKey& k, const FontDefaults& fonts, Options& o) {
  // Group entries carry no key, hence the empty fallback; their own functions name their keys.
  const std::wstring key = k.key ? k.key : L"";
  switch (k.kind) {
    case Kind::kInt:
      o.*k.number = ini.GetInt(k.section, key, o.*k.number);
      break;
    case Kind::kText:
      o.*k.text = ini.GetString(k.section, key, o.*k.text);
      break;
    case Kind::kPane: {
      PaneSize& pane = o.*k.pane;
      // A pane's keys add "_W" and "_H", as in WndSplit_Main_0_0_W; each falls back to its own
      // present value.
      pane = {ini.GetInt(k.section, key + L"_W", pane.cx), ini.GetInt(k.section, key + L"_H", pane.cy)};
      break;
    }
    case Kind::kFont:
      // Example: with no FontLogPanel_Size key the size comes from FONT_SIZE, and without that
      // from 12.
      o.*k.font = MakeSettingsFont(ini.GetInt(k.section, key + L"_Size", fonts.size),
                                   ini.GetString(k.section, key + L"_Face", fonts.face));
      break;
    case Kind::kGroup:
      k.group->read(ini, o);
      break;
  }
}

void WriteKey(IniFile& ini, const OptionKey& k, const Options& o) {
  // Only ReadOnlyInt entries stop here.
  if (!k.written) return;
  const std::wstring key = k.key ? k.key : L"";
  switch (k.kind) {
    case Kind::kInt:
      ini.WriteInt(k.section, key, o.*k.number);
      break;
    case Kind::kText:
      ini.WriteString(k.section, key, o.*k.text);
      break;
    case Kind::kPane:
      ini.WriteInt(k.section, key + L"_W", (o.*k.pane).cx);
      ini.WriteInt(k.section, key + L"_H", (o.*k.pane).cy);
      break;
    case Kind::kFont:
      ini.WriteInt(k.section, key + L"_Size", (o.*k.font).lfHeight);
      ini.WriteString(k.section, key + L"_Face", (o.*k.font).lfFaceName);
      break;
    case Kind::kGroup:
      k.group->write(ini, o);
      break;
  }
}

void ReadKeys(const IniFile& ini, Options& o) {
  // Read once, before any entry, so every font shares one fallback.
  const FontDefaults fonts = {ini.GetInt(kGeneral, L"FONT_SIZE", kDefaultFontSize),
                              ini.GetString(kGeneral, L"FONT_FACE", kDefaultFontFace)};
  for (const OptionKey& k : kKeys) ReadKey(ini, k, fonts, o);
}

}  // namespace

// Only switched-off mount points are stored, so a point never named counts as on, and repeating a
// switch changes nothing.
void DriveSwitches::Set(const std::wstring& mountPoint, bool on) {
  if (on) {
    m_off.erase(mountPoint);
  } else {
    m_off.insert(mountPoint);
  }
}

// Splits on "|" and keeps only non-empty pieces starting with "/": "/mnt/a||x|/mnt/b" keeps /mnt/a
// and /mnt/b. The <= lets the piece after the last "|" be seen; empty text leaves every drive on.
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

// Joins the stored points with "|"; FromText reads this back when each point starts with "/" and
// holds no "|".
std::wstring DriveSwitches::ToText() const {
  std::wstring text;
  for (const std::wstring& mountPoint : m_off) {
    if (!text.empty()) text += L'|';
    text += mountPoint;
  }
  return text;
}

// Reading an empty IniFile after the start values gives every field what a file with no keys would
// give, fonts included.
Options::Options() {
  SetStartValues(*this);
  ReadKeys(IniFile(), *this);
}

// Start values come first so keys absent from this file do not keep values from an earlier load;
// the loaded ShowFolderSize is then passed on to SetShowFolderSizeText.
void Options::Load(const IniFile& ini) {
  SetStartValues(*this);
  ReadKeys(ini, *this);
  SetShowFolderSizeText(ShowFolderSize != 0);
  hdx::LibraryLogLine(LOG_CHANNEL_INFO, L"Load Option!");
}

void Options::Save(IniFile& ini) const {
  // Writes into ini only, in table order; keys no entry writes stay as they were, and storing the
  // file is left to the caller.
  for (const OptionKey& k : kKeys) WriteKey(ini, k, *this);
  hdx::LibraryLogLine(LOG_CHANNEL_INFO, L"Save Option!");
}
