// The column settings in the settings file: the three list settings (keys
// per column kind in section "General") and the named column sets (section
// "ColumnSet"). Stored positions are checked: every setting loaded holds
// only kinds 0 to 73 and an order without gaps or repeats.
#pragma once

#include <vector>

#include "Main/ColumnSetting.h"

class IniFile;

// More sets than this are not read: "Count" comes from the file.
constexpr int kMaxColumnSets = 1000;

struct ListColumnSettings {
  hdx::ColumnSetting fileList;
  hdx::ColumnSetting searchItems;
  hdx::ColumnSetting searchCatalogs;
};

// Reads the widths and orders. A list whose Name column has no valid
// position gets its default columns: Name, Size, UpdateTime for the file
// list; Name, CATALOG, PATH for the search result's items; the ten catalog
// columns for its catalogs. Positions outside 0 to 73 count as absent, the
// first kind (in kind order) to claim a position keeps it, and the kept
// positions are closed up.
void LoadListColumnSettings(const IniFile& ini, ListColumnSettings& lists);
// Width keys of the three lists first, then their order keys.
void SaveListColumnSettings(IniFile& ini, const ListColumnSettings& lists);

// The display position of `kind` in a list setting, or -1: the order array
// is walked from position 0 up to its first -1.
int FindDisplayPosition(const hdx::ColumnSetting& list, int kind);

// Without "Count" the built-in sets; otherwise up to kMaxColumnSets sets.
std::vector<hdx::ColumnSettingPtr> LoadColumnSets(const IniFile& ini);
void SaveColumnSets(IniFile& ini, const std::vector<hdx::ColumnSettingPtr>& sets);

// "標準", "ハッシュ", "動画", "サウンド", "Exif".
std::vector<hdx::ColumnSettingPtr> MakeBuiltInColumnSets();
