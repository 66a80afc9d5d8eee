// Where a GTK dialog's buttons are on the screen, for clicks through the X
// server on dialogs wx shows natively (message boxes, the font chooser).
// The toolkit's calls are looked up in the running process, which has them
// whenever wx draws with GTK; no GTK header is read.
#pragma once

#include <wx/gdicmn.h>

namespace guitest {

// GTK's responses of the standard buttons.
constexpr int kGtkResponseOk = -5;
constexpr int kGtkResponseYes = -8;

// Whether the windows are drawn by GTK, so the call below can answer.
bool GtkDialogButtonsFound();
// The centre of the button for `response` of the GtkDialog `dialog` (a wx
// dialog's GetHandle()), on the screen; false until it is laid out.
bool GtkDialogButtonCentre(void* dialog, int response, wxPoint* centre);

}  // namespace guitest
