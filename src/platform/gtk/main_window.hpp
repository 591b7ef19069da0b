// The main window on GTK: a GtkApplicationWindow holding the menu bar and the web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "core/program/context.hpp"
#include "core/result.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk {

struct MainWindow {
  GtkWindow* window;
  WebKitWebView* webView;
};

/// The web view of one of Mirvolt's windows, the first or a page's new one (`opener`, see
/// createWebView): the view with its policies, and the window's own bars (the site bar and the
/// notice, in a vertical box that is the view's parent). Loads nothing.
core::Result<GObjectPtr<WebKitWebView>> createWindowView(WebKitWebContext* webContext,
                                                         const core::WindowConfig& record,
                                                         const core::AppContext& context,
                                                         WebKitWebView* opener = nullptr);

/// Creates the record's web view (createWindowView) and starts loading the record's page from
/// the app-local origin (once the third-party cookie rules are in and the desktop's first
/// colour-scheme answer is in, or a short bound has passed). It needs no window, so the web
/// process can start while the rest of the application is made.
core::Result<GObjectPtr<WebKitWebView>> createHostView(WebKitWebContext* webContext,
                                                       const core::WindowConfig& record,
                                                       const core::AppContext& context);

/// Creates and shows the window described by the record around `view` (from createWindowView):
/// the menu, the keys and the activating click's guard, for the first window and for every
/// window a page opens alike.
/// Nothing is left on screen when it fails.
core::Result<MainWindow> createMainWindow(GtkApplication* app, GObjectPtr<WebKitWebView> view,
                                          const core::WindowConfig& record,
                                          const core::AppContext& context);

}  // namespace mirvolt::gtk
