// The rows of the search dialogs' check-box list, and how their ticks map
// to the switches of SearchOptions. Items: "ファイル" (switch 3), "フォルダ"
// (switch 4), "アーカイブ内" (switch 6), then a row per column kind the
// column table offers for items, in table order. Catalogs: a row per column
// kind offered for catalogs.
#pragma once

#include <vector>

#include "Main/SearchSettings.h"

struct SearchTargetRow {
  const wchar_t* label;
  int switchIndex;  // into SearchOptions::m_switches
};

// target: 0 items, 1 catalogs (switch 2).
std::vector<SearchTargetRow> SearchTargetRows(int target);

// The ticks of the rows as `options` set them.
std::vector<bool> SearchTargetTicks(int target, const SearchOptions& options);

// Sets switch 2 to the target and every row's switch from its tick (a
// missing tick is off); for items switch 5 (archives) follows switch 3.
// Switches the target has no row for keep their values, so the other
// target's rows come back as they were (the matcher of one target reads
// none of them). Switches 0 and 1 are left alone.
void ApplySearchTargetTicks(int target, const std::vector<bool>& ticks, SearchOptions& options);
