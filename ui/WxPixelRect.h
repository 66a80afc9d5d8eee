// The layout arithmetic's rectangles as wx rectangles.
#pragma once

#include <wx/gdicmn.h>

#include "View/PixelRect.h"

inline wxRect ToWxRect(const PixelRect& r) { return wxRect(r.x, r.y, r.width, r.height); }
