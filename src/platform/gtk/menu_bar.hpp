// The application menu on GTK: a menu bar above the web view, rendered from the core's model.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/program/context.hpp"
#include "core/result.hpp"

namespace mirvolt::gtk {

/// Builds the menu bar for the main window. Fails with a description when the menu cannot be
/// built, which fails the run.
core::Result<GtkWidget*> buildMenuBar(GtkApplication* app, GtkWindow* window,
                                      WebKitWebView* webView, const core::AppContext& context);

}  // namespace mirvolt::gtk
