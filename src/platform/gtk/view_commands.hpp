// The web view's own shortcuts on GTK (shell/view_shortcuts.hpp): history, reload and home from
// the keyboard, the mouse's back and forward buttons and the context menu, plus the shell's
// scripts that keep the keyboard focus in the dashboard frame and reload it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/view_shortcuts.hpp"

namespace mirvolt::gtk {

/// Connects the mouse buttons and the context menu and adds the shell's view scripts to the
/// view's content manager. Call once, before the first load.
void installViewCommands(WebKitWebView* view);

/// Carries out a command on the view.
void performViewCommand(WebKitWebView* view, shell::view::ViewCommand command);

/// Acts on a key press the page left alone when it is one of the view's shortcuts; false for
/// every other key.
bool activateViewShortcut(WebKitWebView* view, const GdkEventKey* event);

}  // namespace mirvolt::gtk
