// Expand and collapse buttons of a tree drawn in colours of our own: the
// desktop's draw theirs in the theme's colours, which vanish on the panes'
// dark backgrounds. UI thread only.
#pragma once

#include <wx/colour.h>

class wxTreeCtrl;

// Gives `tree` boxed plus and minus buttons in `line` (the box) and `sign`
// (the plus or minus), on a transparent ground. Call again when the colours
// change.
void SetTreeButtonColours(wxTreeCtrl& tree, const wxColour& line, const wxColour& sign);
