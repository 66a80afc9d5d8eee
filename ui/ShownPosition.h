// Where a top-level window shown for the first time is mapped. wxGTK
// realises a frame on its first show but maps it only once the window
// manager has told the frame's extents; a position set before the show is
// not the one the realised window has, and the manager, which honours the
// position a program gives, maps the window at the screen's corner.
// UI thread only.
#pragma once

class wxTopLevelWindow;

namespace hdx {

// Moves `window`, shown but not mapped yet, to the position it was given,
// so that the window manager maps it there. Nothing once it is mapped: a
// window mapped at once was created at its position.
void KeepShownPosition(wxTopLevelWindow* window);

}  // namespace hdx
