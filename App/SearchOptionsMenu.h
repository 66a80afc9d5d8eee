// The search bar's options menu: the entries with their check marks, and
// what choosing one does to the last search settings and the quick-search
// switch. The frame shows it again after every choice until it is
// dismissed or "設定終了" is chosen.
#pragma once

#include <cstdint>
#include <vector>

#include "Main/Prompter.h"

struct SearchSettings;

namespace hdx {

inline constexpr int kSearchOptionIgnoreCase = 1;
inline constexpr int kSearchOptionIgnoreWidth = 2;
inline constexpr int kSearchOptionWildcard = 3;
inline constexpr int kSearchOptionRegex = 4;
inline constexpr int kSearchOptionFiles = 5;
inline constexpr int kSearchOptionFolders = 6;
inline constexpr int kSearchOptionInsideArchives = 7;
inline constexpr int kSearchOptionFirstColumn = 8;  // + column kind
inline constexpr int kSearchOptionInFileList = 83;
inline constexpr int kSearchOptionDone = 84;

std::vector<PopupMenuEntry> BuildSearchOptionsMenu(const SearchSettings& settings, int32_t quickSearchInFileList);

// Applies the chosen entry; false when the menu should close (nothing
// chosen, "設定終了", or an id the menu does not have).
bool ApplySearchOption(int id, SearchSettings& settings, int32_t& quickSearchInFileList);

// Shows the menu through the prompter until it closes.
void RunSearchOptionsMenu(Prompter& prompter, SearchSettings& settings, int32_t& quickSearchInFileList);

}  // namespace hdx
