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
  wxRect rect = window->GetRect();
  GtkWidget* widget = window->GetHandle();
  GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!shown || !gdk_window_is_visible(shown)) return rect;
  // The rectangle is the laid-out size and the frame around it: the frame
  // stays, the size is the one the manager's last resize told.
  GtkAllocation laidOut;
  gtk_widget_get_allocation(widget, &laidOut);
  rect.width += gdk_window_get_width(shown) - laidOut.width;
  rect.height += gdk_window_get_height(shown) - laidOut.height;
  return rect;
}

}  // namespace hdx
