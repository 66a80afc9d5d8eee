#include "ui/ShownPosition.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace hdx {

void KeepShownPosition(wxTopLevelWindow* window) {
  GtkWidget* widget = window->GetHandle();
  GdkWindow* created = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!created || gdk_window_is_visible(created)) return;
  const wxPoint at = window->GetPosition();
  gdk_window_move(created, at.x, at.y);
}

wxRect ShownRect(const wxTopLevelWindow* window) {
  GtkWidget* widget = window->GetHandle();
  GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!shown || !gdk_window_is_visible(shown)) return window->GetRect();
  // Asked of the X server: the manager's frame around the window as it is
  // now. wx's own position is its guess of where the frame is from the
  // window's, and after some dialogs (an HTML export's) that guess is the
  // window's own place, inside the frame.
  GdkRectangle frame;
  gdk_window_get_frame_extents(shown, &frame);
  return {frame.x, frame.y, frame.width, frame.height};
}

}  // namespace hdx
