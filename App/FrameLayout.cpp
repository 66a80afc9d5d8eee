/*
 * Holds the frame's layout rules as plain functions over settings and values, with no windows
 * involved. Band layout is read from and written to one "Band_<position>" section per band, and
 * BandRows turns the new-row flags into row numbers. VerifyBarState checks a saved perspective by
 * its pane names, and RouteFocus maps a focus request to a pane.
 */
#include "App/FrameLayout.h"

#include <algorithm>

#include "Main/IniFile.h"

namespace hdx {

namespace {

std::wstring BandSection(size_t position) { return L"Band_" + std::to_wstring(position); }

}  // namespace

std::vector<BarBand> LoadBandLayout(const IniFile& ini, const std::vector<BarBand>& current) {
  std::vector<BarBand> bands = current;
  for (size_t i = 0; i < bands.size(); ++i) {
    const std::wstring section = BandSection(i);
    // Defaulting to i keeps the creation order for a position whose section is missing.
    const int32_t id = ini.GetInt(section, L"ID", static_cast<int32_t>(i));
    // Move the band with that id to position i, as the bar control does.
    auto found = std::find_if(bands.begin() + static_cast<long>(i), bands.end(),
                              [&](const BarBand& b) { return b.id == id; });
    // Rotating the found band into place shifts the bands in between down by one and keeps their
    // order. The search starts at i, so a band already placed is never taken back; for example,
    // bands 0,1,2 with ID 2 at position 0 become 2,0,1.
    if (found != bands.end()) std::rotate(bands.begin() + static_cast<long>(i), found, found + 1);
    BarBand& band = bands[i];
    band.cx = ini.GetInt(section, L"CX", band.cx);
    band.newRow = ini.GetInt(section, L"BREAK", band.newRow ? 1 : 0) == 1;
  }
  return bands;
}

void SaveBandLayout(IniFile& ini, const std::vector<BarBand>& bands) {
  for (size_t i = 0; i < bands.size(); ++i) {
    const std::wstring section = BandSection(i);
    ini.WriteInt(section, L"ID", bands[i].id);
    ini.WriteInt(section, L"CX", bands[i].cx);
    ini.WriteInt(section, L"BREAK", bands[i].newRow ? 1 : 0);
  }
}

std::vector<int> BandRows(const std::vector<BarBand>& bands) {
  std::vector<int> rows;
  int row = 0;
  for (size_t i = 0; i < bands.size(); ++i) {
    // The first band is always row 0 even if its newRow is set; for example, flags
    // false,true,false give rows 0,1,1.
    if (i > 0 && bands[i].newRow) ++row;
    rows.push_back(row);
  }
  return rows;
}

bool VerifyBarState(const std::wstring& perspective, const std::set<std::wstring>& known) {
  // "layout2|name=a;caption=...;...|name=b;...|dock_size(...)=..."
  if (perspective.rfind(L"layout2|", 0) != 0) return false;
  size_t start = 0;
  // Using `<=` lets the empty part after a trailing '|' be examined; after the last part, start
  // passes the size and the loop ends.
  while (start <= perspective.size()) {
    size_t end = perspective.find(L'|', start);
    if (end == std::wstring::npos) end = perspective.size();
    const std::wstring part = perspective.substr(start, end - start);
    if (part.rfind(L"name=", 0) == 0) {
      const size_t semicolon = part.find(L';');
      // The name runs from just after "name=" to the first ';', or to the end of the part when
      // there is no ';'.
      const std::wstring name = part.substr(5, semicolon == std::wstring::npos ? std::wstring::npos : semicolon - 5);
      if (known.count(name) == 0) return false;
    }
    start = end + 1;
  }
  return true;
}

FocusTarget RouteFocus(uintptr_t wParam, intptr_t lParam, bool resultPanelVisible) {
  switch (wParam) {
    case 0: return FocusTarget::Navigator;
    case 1: return FocusTarget::CatalogTree;
    case 2: return FocusTarget::FileList;
    case 3: return resultPanelVisible ? FocusTarget::SearchResults : FocusTarget::None;
    case 4:
      if (resultPanelVisible) return FocusTarget::SearchResults;
      // lParam 4 would ask again for what is already refused.
      return lParam >= 0 && lParam <= 3 ? RouteFocus(static_cast<uintptr_t>(lParam), 0, false) : FocusTarget::None;
    default: return FocusTarget::None;
  }
}

}  // namespace hdx
