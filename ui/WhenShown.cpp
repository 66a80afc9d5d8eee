/*
 * Holds a call back until a top-level window is viewable, then hands it to the window's event
 * loop. A window not yet viewable gets a heap Waiting tied to its map-event; OnMapped takes the
 * call once, queues it and disconnects, which runs Forget to delete the Waiting.
 */
#include "ui/WhenShown.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <utility>

namespace hdx {
namespace {

struct Waiting {
  // A weak reference turns null when the window is destroyed before it is mapped.
  wxWeakRef<wxTopLevelWindow> window;
  std::function<void()> call;
};

bool Viewable(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  return window && gdk_window_is_viewable(window);
}

void Queue(wxTopLevelWindow* window, std::function<void()> call) {
  wxWeakRef<wxTopLevelWindow> ref(window);
  window->CallAfter([ref, call = std::move(call)] {
    // Checked when the call runs, since the window may be deleted or pending deletion by then.
    if (ref && !ref->IsBeingDeleted() && !wxPendingDelete.Member(ref.get())) call();
  });
}

gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  // A map-event may come before the window is viewable; the emptied call makes any later event do
  // nothing.
  if (!waiting->call || !Viewable(widget)) return FALSE;
  std::function<void()> call = std::move(waiting->call);
  waiting->call = nullptr;
  if (wxTopLevelWindow* window = waiting->window) Queue(window, std::move(call));
  // Frees `waiting`.
  g_signal_handlers_disconnect_by_data(widget, data);
  return FALSE;
}

void Forget(gpointer data, GClosure*) { delete static_cast<Waiting*>(data); }

}  // namespace

void CallWhenShown(wxTopLevelWindow* window, std::function<void()> call) {
  GtkWidget* widget = window->GetHandle();
  // A window without a widget is not waited on: its call is queued at once.
  if (!widget || Viewable(widget)) {
    Queue(window, std::move(call));
    return;
  }
  g_signal_connect_data(widget, "map-event", G_CALLBACK(OnMapped), new Waiting{window, std::move(call)}, Forget,
                        GConnectFlags(0));
}

}  // namespace hdx
