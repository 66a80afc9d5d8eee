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

struct NormalRectSignals {
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer follower) {
    // A synthetic event is the window manager's own word (ICCCM), with the
    // place on the screen it gave.
    static_cast<NormalRect*>(follower)->OnConfigure({event->x, event->y, event->width, event->height},
                                                    event->send_event != 0);
    return FALSE;
  }

  static gboolean OnState(GtkWidget*, GdkEventWindowState* event, gpointer follower) {
    if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && !(event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED))
      static_cast<NormalRect*>(follower)->m_waiting = false;
    return FALSE;
  }
};

NormalRect::NormalRect(wxTopLevelWindow* window) : m_window(window) {
  GtkWidget* widget = window->GetHandle();
  g_signal_connect(widget, "configure-event", G_CALLBACK(NormalRectSignals::OnConfigure), this);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(NormalRectSignals::OnState), this);
}

NormalRect::~NormalRect() {
  if (GtkWidget* widget = m_window->GetHandle()) g_signal_handlers_disconnect_by_data(widget, this);
}

void NormalRect::OnConfigure(const wxRect& told, bool toldByManager) {
  GdkWindow* shown = gtk_widget_get_window(m_window->GetHandle());
  if (m_waiting || !shown || !gdk_window_is_visible(shown)) return;
  constexpr int kNotNormal = GDK_WINDOW_STATE_WITHDRAWN | GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED |
                             GDK_WINDOW_STATE_FULLSCREEN;
  if (gdk_window_get_state(shown) & kNotNormal) return;
  // The frame is measured only while the server still has the window where
  // the event put it, asked before and after the frame: a move heard late
  // would be measured in the maximised frame.
  const auto now = [shown] {
    wxRect at;
    gdk_window_get_origin(shown, &at.x, &at.y);
    gdk_window_get_geometry(shown, nullptr, nullptr, &at.width, &at.height);
    return at;
  };
  wxRect inside = told;
  GdkRectangle frame = {};
  if (now() == told && (gdk_window_get_frame_extents(shown, &frame), now() == told) &&
      wxRect(frame.x, frame.y, frame.width, frame.height).Contains(told)) {
    m_frame = {told.x - frame.x, told.y - frame.y, frame.width - told.width, frame.height - told.height};
    m_frameSeen = true;
  } else if (!toldByManager) {
    // GDK gives the server's own event the place the window has when GDK
    // reads it, maybe a later one; only the size is the event's. A manager
    // tells a move in an event of its own, so the window is where it was.
    if (m_inside.IsEmpty()) return;
    inside.SetPosition(m_inside.GetPosition());
  }
  if (!m_frameSeen) return;
  const wxRect rect(inside.x - m_frame.x, inside.y - m_frame.y, inside.width + m_frame.width,
                    inside.height + m_frame.height);
  // A manager may tell the maximised size before the maximised state: a
  // window that fills the work area is on its way there.
  if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(shown), shown)) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    if (rect.Contains(wxRect(area.x, area.y, area.width, area.height))) return;
  }
  m_inside = inside;
  m_rect = rect;
}

}  // namespace hdx
