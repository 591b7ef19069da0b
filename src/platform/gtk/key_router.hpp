// The order in which the main window's key presses reach the page and the menu's shortcuts.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "core/menus/menu_model.hpp"
#include "core/result.hpp"

namespace mirvolt::gtk {

/// A shortcut as GTK takes it: a key value and the modifier mask.
struct GtkShortcut {
  guint key;
  GdkModifierType mods;
};

/// The core's desktop shortcut in GTK's terms; none when GTK knows no key of that name.
std::optional<GtkShortcut> gtkShortcut(const core::menu::DesktopAccelerator& accelerator);

/// Routes the window's key presses: the menu's menu-first shortcuts (the core's
/// menuFirstAccelerators) before the page, every other key to the page first. Fails with a
/// description when a shortcut names no key, which fails the run. The route is kept in the
/// state of `view`, the window's web view.
core::Result<void> installKeyRouter(GtkWindow* window, WebKitWebView* view);

}  // namespace mirvolt::gtk
