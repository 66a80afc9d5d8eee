// The last search and the search history in the settings file (sections
// "SearchSetting" and "SearchMRUList").
#pragma once

class IniFile;
class MRUStringList;
struct SearchSettings;

// The history keeps at most this many texts: "Size" comes from the file.
constexpr int kMaxSearchHistory = 1000;

// The conditions a first start searches with: plain text, case counted,
// width ignored, files, folders and archives and their insides, the Name
// column only.
void SetStartSearchSettings(SearchSettings& search);

// Reads the mode and the stored switches with the present values as
// defaults; the text, the category, the tag and the switches for catalogs
// as target and inside archives are not stored.
void LoadSearchSettings(const IniFile& ini, SearchSettings& search);
void SaveSearchSettings(IniFile& ini, const SearchSettings& search);

// Capacity "Size" (20 when absent, clamped to 0 to kMaxSearchHistory), then
// the texts "Str<n>", oldest first, so that "Str0" ends as the most recent.
void LoadSearchHistory(const IniFile& ini, MRUStringList& history);
// "Size", then the texts from the most recent on; keys with higher numbers
// from before stay.
void SaveSearchHistory(IniFile& ini, const MRUStringList& history);
