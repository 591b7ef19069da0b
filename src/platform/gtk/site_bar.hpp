// The bar across the top of a window's web view that names the shown site while a document
// other than the host page is on top, with "Back to the Dashboard" (core/web_view/site_bar.hpp
// decides when and what). One per web view, kept in the view's state; the window packs its
// widget above the web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace mirvolt::gtk {

/// Makes the (hidden) bar of `view` and starts following the view's top-level commits; call
/// once, before the first load. Returns the bar's widget, for the caller to pack; the widget
/// holds a reference of its own to nothing but itself, and the bar lives as long as the view.
GtkWidget* installSiteBar(WebKitWebView* view);

}  // namespace mirvolt::gtk
