// The main window on GTK: a GtkApplicationWindow holding the menu bar and the web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "shell/context.hpp"
#include "shell/result.hpp"

namespace mirvolt::gtk {

struct MainWindow {
  GtkWindow* window;
  WebKitWebView* webView;
};

/// Creates and shows the window described by the record, with its web view loading the
/// record's page from the app-local origin. Nothing is left on screen when it fails.
shell::Result<MainWindow> createMainWindow(GtkApplication* app, WebKitWebContext* webContext,
                                           const shell::WindowConfig& record,
                                           const shell::AppContext& context);

}  // namespace mirvolt::gtk
