// Runs a call once a top-level window is on the screen. A window manager
// maps a shown window in its own time: after it told the window its frame's
// size, or, for a window started minimised, only when the user restores it.
// A dialog shown before then is stacked on its own and may open behind the
// window it belongs to. UI thread only.
#pragma once

#include <functional>

class wxTopLevelWindow;

namespace hdx {

// Queues `call` to run from the event loop once `window` is viewable
// (mapped; a window manager keeps a minimised window unmapped): at once
// when it is already, else when it is next mapped. Never after the window
// was destroyed or closed.
void CallWhenShown(wxTopLevelWindow* window, std::function<void()> call);

}  // namespace hdx
