// Quitting on GTK without losing the dashboard's last storage changes: the Quit action (menu,
// Ctrl+Q, the desktop's own quit), closing the main window and SIGTERM all go through the core's
// QuitHandshake: the window is hidden, the dashboard frame is asked for its last map, and the
// program quits once it is written or a short wait has passed.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace mirvolt::gtk {

/// Takes over the application's "quit" action, the window's close and SIGTERM for `window`,
/// whose web view is `view`; after the menu is built. Only the first call, the first window's,
/// does anything: the windows a page opens close as windows do.
void installQuitHandshake(GtkApplication* app, GtkWindow* window, WebKitWebView* view);

}  // namespace mirvolt::gtk
