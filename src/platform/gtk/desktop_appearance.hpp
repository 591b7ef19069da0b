// The application's appearance on GTK: the desktop's colour-scheme preference from the settings
// portal, followed at run time, and the application's own choice from a granted set-theme, both
// carried onto the one GtkSettings that every window, the menu and each web view's
// prefers-color-scheme read. The decision itself is shell::appearance::decideAppearance.
#pragma once

#include "shell/appearance.hpp"

namespace mirvolt::gtk {

/// Starts following the desktop's preference: reads the portal's color-scheme without waiting
/// for it and listens to its change signal. Without a session bus or a portal nothing happens
/// and nothing is reported; the GTK theme decides as it always does. Call once, after GTK is
/// initialised.
void followDesktopAppearance();

/// Sets or clears the application's own choice (None gives the application back to the
/// desktop's preference) and applies the result at once. Main thread only.
void setAppearanceOverride(shell::appearance::Override choice);

}  // namespace mirvolt::gtk
