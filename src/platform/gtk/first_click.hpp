// The activating click on GTK: keeps a click into the inactive window from reaching the page,
// unless the window record accepts first clicks (shell/first_click.hpp decides).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace mirvolt::gtk {

/// Watches `window`'s focus changes and screens the button presses, releases and pointer moves
/// of `view` (inside the window) before WebKit sees them. On X11 only: elsewhere it installs
/// nothing and every press goes to the page as before.
void installFirstClickGuard(GtkWindow* window, WebKitWebView* view, bool acceptFirstMouse);

}  // namespace mirvolt::gtk
