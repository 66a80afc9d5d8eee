// The main frame's layout decisions, apart from its windows: where the
// bands of the top bar row go, whether a saved panel layout may be applied,
// and which pane a focus request names.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class IniFile;

namespace hdx {

// One band of the top bar area, as "Band_%d" keeps it by position: the
// band's id, its width and whether it starts a new row.
struct BarBand {
  int32_t id = 0;
  int32_t cx = 0;
  bool newRow = false;
  bool operator==(const BarBand&) const = default;
};

// Reads "Band_<i>" for each position of `current` (the bands as created,
// in position order): "ID" (default i) picks which band stands at i,
// "CX" its width (default its current width), "BREAK" its row start
// (default as it is; exactly 1 sets it, any other value clears it). An id
// naming no band, or one already placed, leaves the position's band as
// the creation order gives it.
std::vector<BarBand> LoadBandLayout(const IniFile& ini, const std::vector<BarBand>& current);
// Writes ID, CX and BREAK of the band at each position.
void SaveBandLayout(IniFile& ini, const std::vector<BarBand>& bands);
// The row of each band in position order: the first band is row 0 and
// every later band that starts a new row opens the next one.
std::vector<int> BandRows(const std::vector<BarBand>& bands);

// A saved panel layout (the docking manager's perspective text) may be
// applied only when every pane it names is one of `known`.
bool VerifyBarState(const std::wstring& perspective, const std::set<std::wstring>& known);

// What WM_APP_FOCUS_PANE asks for.
enum class FocusTarget { None, Navigator, CatalogTree, FileList, SearchResults };
// wParam 0 to 2 a splitter column; 3 the result list when its panel is
// visible; 4 the result list when visible, else what lParam names; any
// other value nothing.
FocusTarget RouteFocus(uintptr_t wParam, intptr_t lParam, bool resultPanelVisible);

}  // namespace hdx
