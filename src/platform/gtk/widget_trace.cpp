/*
 * Turns a widget's position and allocated size into text.
 */
#include "platform/gtk/widget_trace.hpp"

namespace mirvolt::gtk {

std::string windowRect(GtkWidget* widget) {
  // Both stay 0 when GTK cannot translate the coordinates, as for an unrealized widget.
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  return std::to_string(x) + "," + std::to_string(y) + " " +
         std::to_string(gtk_widget_get_allocated_width(widget)) + "x" +
         std::to_string(gtk_widget_get_allocated_height(widget));
}

}  // namespace mirvolt::gtk
