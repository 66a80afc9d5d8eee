/*
 * Looks up GTK functions by name in the running process, once, and uses them to turn a dialog's
 * response button into a point on the screen. That point is the button's allocation within its GDK
 * window, offset by that window's origin on the screen.
 */
#include "ui/support/GtkDialogButtons.h"

#include <dlfcn.h>

namespace guitest {
namespace {

// Has the same layout as GTK's allocation rectangle, four ints, so the looked-up call can fill it
// directly.
struct Allocation {
  int x = 0, y = 0, width = 0, height = 0;
};

struct GtkCalls {
  GtkCalls() {
    Find(widgetForResponse, "gtk_dialog_get_widget_for_response");
    Find(allocation, "gtk_widget_get_allocation");
    Find(window, "gtk_widget_get_window");
    Find(origin, "gdk_window_get_origin");
  }
  template <class F>
  static void Find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
  bool Found() const { return widgetForResponse && allocation && window && origin; }

  void* (*widgetForResponse)(void*, int) = nullptr;
  void (*allocation)(void*, Allocation*) = nullptr;
  void* (*window)(void*) = nullptr;
  int (*origin)(void*, int*, int*) = nullptr;
};

const GtkCalls& Gtk() {
  static const GtkCalls calls;
  return calls;
}

}  // namespace

bool GtkDialogButtonsFound() { return Gtk().Found(); }

bool GtkDialogButtonCentre(void* dialog, int response, wxPoint* centre) {
  const GtkCalls& gtk = Gtk();
  if (!gtk.Found() || !dialog) return false;
  void* button = gtk.widgetForResponse(dialog, response);
  if (!button) return false;
  Allocation a;
  gtk.allocation(button, &a);
  if (a.width <= 1 || a.height <= 1) return false;  // not laid out yet
  void* window = gtk.window(button);
  if (!window) return false;
  int x = 0, y = 0;
  gtk.origin(window, &x, &y);
  *centre = wxPoint(x + a.x + a.width / 2, y + a.y + a.height / 2);
  return true;
}

}  // namespace guitest
