// Windows colour values (red in the low byte) to wx colours and back.
#pragma once

#include <wx/colour.h>

#include "Main/ColorSet.h"

inline wxColour ToWxColour(COLORREF c) {
  return wxColour(static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                  static_cast<unsigned char>((c >> 16) & 0xFF));
}

inline COLORREF FromWxColour(const wxColour& c) { return MakeRgb(c.Red(), c.Green(), c.Blue()); }
