/*
 * Chooses the clock at run time: the X server's if the widget's toplevel has an X11 window,
 * otherwise the monotonic one.
 */
#include "platform/gtk/event_clock.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace mirvolt::gtk {

core::EventTime eventClockNow(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  if (window && GDK_IS_X11_WINDOW(window))
    return static_cast<core::EventTime>(gdk_x11_get_server_time(window));
#else
  (void)widget;
#endif
  // GLib counts microseconds: 5250000 becomes 5250.
  return static_cast<core::EventTime>(g_get_monotonic_time() / 1000);
}

}  // namespace mirvolt::gtk
