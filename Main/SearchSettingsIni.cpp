/*
 * Moves the last search's mode and switches, and the search history, between a SearchSettings or
 * MRUStringList and the settings file. The switch keys come from a small table of named switches
 * plus one "Target_<column key>" key per column kind. The loaders pass the values already in the
 * object as defaults, so for any key the file lacks, a value set before loading (such as by
 * SetStartSearchSettings) survives.
 */
#include "Main/SearchSettingsIni.h"

#include <algorithm>
#include <string>

#include "Main/ColumnDefinitionTable.h"
#include "Main/IniFile.h"
#include "Main/SearchSettings.h"
#include "util/MRUStringList.h"

namespace {

constexpr wchar_t kSearchSetting[] = L"SearchSetting";
constexpr wchar_t kSearchMRUList[] = L"SearchMRUList";

struct SwitchKey {
  const wchar_t* key;
  int index;
};

// Only these five switches and the column switches are written, so kTargetCatalogs and
// kInsideArchives keep whatever the object already holds.
const SwitchKey kSwitchKeys[] = {
    {L"icase", SearchOptions::kIgnoreCase}, {L"ihankaku", SearchOptions::kIgnoreWidth},
    {L"file", SearchOptions::kFiles},       {L"folder", SearchOptions::kFolders},
    {L"archive", SearchOptions::kArchives},
};

std::wstring TargetKey(int kind) { return L"Target_" + std::wstring(ColumnDefinitionTable[kind].m_key); }
std::wstring EntryKey(int n) { return L"Str" + std::to_wstring(n); }

}  // namespace

void SetStartSearchSettings(SearchSettings& search) {
  search.m_mode = SearchSettings::kModePlain;
  SearchOptions& o = search.m_options;
  // Clearing first turns off case-insensitivity, catalogs as target and every column but Name.
  std::fill(std::begin(o.m_switches), std::end(o.m_switches), 0);
  o.m_switches[SearchOptions::kIgnoreWidth] = 1;
  o.m_switches[SearchOptions::kFiles] = 1;
  o.m_switches[SearchOptions::kFolders] = 1;
  o.m_switches[SearchOptions::kArchives] = 1;
  o.m_switches[SearchOptions::kInsideArchives] = 1;
  o.Column(COL_NAME) = 1;
}

void LoadSearchSettings(const IniFile& ini, SearchSettings& search) {
  search.m_mode = ini.GetInt(kSearchSetting, L"mode", search.m_mode);
  int32_t* switches = search.m_options.m_switches;
  for (const SwitchKey& s : kSwitchKeys) switches[s.index] = ini.GetInt(kSearchSetting, s.key, switches[s.index]);
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind)
    search.m_options.Column(kind) = ini.GetInt(kSearchSetting, TargetKey(kind), search.m_options.Column(kind));
}

void SaveSearchSettings(IniFile& ini, const SearchSettings& search) {
  ini.WriteInt(kSearchSetting, L"mode", search.m_mode);
  for (const SwitchKey& s : kSwitchKeys) ini.WriteInt(kSearchSetting, s.key, search.m_options.m_switches[s.index]);
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind)
    ini.WriteInt(kSearchSetting, TargetKey(kind), search.m_options.Column(kind));
}

void LoadSearchHistory(const IniFile& ini, MRUStringList& history) {
  // A negative or oversized "Size" is clamped; for example, 5000 becomes kMaxSearchHistory.
  const int size = std::clamp(ini.GetInt(kSearchMRUList, L"Size", 20), 0, kMaxSearchHistory);
  history.SetCapacity(size);
  // Reading from the highest number down and adding each text leaves "Str0", added last, as the
  // most recent; empty or missing entries are skipped.
  for (int n = size - 1; n >= 0; --n) {
    const std::wstring text = ini.GetString(kSearchMRUList, EntryKey(n), L"");
    if (!text.empty()) history.Add(text);
  }
}

void SaveSearchHistory(IniFile& ini, const MRUStringList& history) {
  ini.WriteInt(kSearchMRUList, L"Size", history.GetCapacity());
  int n = 0;
  // Numbered from 0 in the list's order, the reverse of the order in which LoadSearchHistory adds
  // them.
  for (const std::wstring& text : history.Items()) ini.WriteString(kSearchMRUList, EntryKey(n++), text);
}
