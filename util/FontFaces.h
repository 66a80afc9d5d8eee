// Windows font faces and heights as this platform shows them.
#pragma once

#include <string>
#include <string_view>

// The face to ask the font system for. The Japanese Windows faces become
// the installed Noto CJK JP faces (the fixed-pitch gothic faces the
// monospaced one, the other gothic faces the sans serif, mincho faces the
// serif); the Windows dialog faces become empty (the desktop's own
// face); anything else is kept.
std::wstring MapWindowsFaceName(std::wstring_view face);

// Points of a font record height at `dpi` pixels per inch: the nearest
// integer to -height x 72 / dpi, a half going up. 0 for a dpi of 0 or less.
int FontHeightToPointsAt(int height, int dpi);
// The negative record height (pixels) of `points` at `dpi`, to the nearest
// pixel; from 72 dpi up FontHeightToPointsAt gives whole points back.
int FontPointsToHeightAt(double points, int dpi);
