// Where a widget is, for the traces a test reads to find the window's own bars on screen.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace mirvolt::gtk {

/// The widget's rectangle in its toplevel window's coordinates, as "x,y wxh".
std::string windowRect(GtkWidget* widget);

}  // namespace mirvolt::gtk
