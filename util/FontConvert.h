// The settings' font records as wx fonts and back. UI thread only.
#pragma once

#include <wx/font.h>

#include "util/LogFont.h"

// The font a record describes. A negative height is the character height
// in pixels, a positive one the cell height; 0 keeps the desktop's size.
// Windows faces map as MapWindowsFaceName says; a face that is not
// installed gives the desktop's face.
wxFont FontFromLogFont(const LogFontW& record);

// The record of a font, as the settings file keeps fonts: a negative pixel
// height, its weight, style and face.
LogFontW LogFontFromFont(const wxFont& font);

// The record of `chosen`, the answer of a font chooser opened at `stored`
// (its face as FontFromLogFont shows it, its size in LogFontPoints). What
// the user left as it opened stays as stored: the face name (a Windows face
// shows as the installed face it maps to) and the height (a cell height
// shows as as many pixels). A new size is kept as that size's pixel height.
LogFontW ChosenLogFont(const LogFontW& stored, const wxFont& chosen);

// Points of a record height on this display (FontHeightToPointsAt with the
// display's vertical dots per inch).
int FontHeightToPoints(int height);
// The points a record's size is told in: a cell height counts as a
// character height of as many pixels, as the options page shows it.
int LogFontPoints(const LogFontW& record);
// The record height of `points` on this display (FontPointsToHeightAt).
int32_t LogFontHeightOfPoints(double points);
