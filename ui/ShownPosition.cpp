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

}  // namespace hdx
