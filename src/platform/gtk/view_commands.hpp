// The web view's own commands on GTK (core/menus/view_shortcuts.hpp): history, reload and home
// from the mouse's back and forward buttons and the context menu, and the shell's view scripts,
// which carry the keyboard shortcuts in the page (src/core/page_scripts/js/view_keys.js: the page
// must have had the key first; the script asks the core's matcher through a message handler of
// the view world) and keep the keyboard focus in the dashboard frame (view_host.js) and on the
// element the dashboard chose (frame_focus.js, focus_requests.js).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/menus/view_shortcuts.hpp"

namespace mirvolt::gtk {

/// Connects the mouse buttons and the context menu and adds the shell's view scripts to the
/// view's content manager. Call once, before the first load.
void installViewCommands(WebKitWebView* view);

/// Carries out a command on the view.
void performViewCommand(WebKitWebView* view, core::view::ViewCommand command);

}  // namespace mirvolt::gtk
