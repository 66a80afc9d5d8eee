// Where a top-level window is on the screen. wxGTK keeps a window's size
// from the toolkit's layout, which follows the window manager's moves and
// resizes only a frame later, and its position from its own guess of the
// frame's size; and it realises a frame on its first show before the
// position set for it applies.
// UI thread only.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace hdx {

// Moves `window`, shown but not mapped yet, to the position it was given,
// so that the window manager maps it there. Nothing once it is mapped: a
// window mapped at once was created at its position.
void KeepShownPosition(wxTopLevelWindow* window);

// The outer rectangle `window` has on the screen now, frame included. Its
// own GetRect() until it is mapped; after, the window manager's frame as the
// X server has it, even when the toolkit has not laid the window out at that
// size yet (a window closed just after it appeared would otherwise keep the
// size it was mapped at on its way to the one it was given).
wxRect ShownRect(const wxTopLevelWindow* window);

}  // namespace hdx
