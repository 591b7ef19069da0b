// The application's appearance on GTK: the desktop's colour-scheme preference from the settings
// portal, followed at run time, and the application's own choice (mirvolt-check's light and
// dark), both carried onto the one GtkSettings that every window, the menu and each web view's
// prefers-color-scheme read. The decision itself is core::appearance::decideAppearance.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>

#include "core/appearance/appearance.hpp"

namespace mirvolt::gtk {

/// Starts following the desktop's preference on the session bus (null when there is none):
/// listens to the portal's change signal and reads its color-scheme, waiting for the answer on
/// the calling thread (at most a few seconds). Without a bus or a portal nothing is reported;
/// the GTK theme decides as it always does. Call once, from a thread of its own (not the main
/// thread); the answer and every change are applied on the main loop.
void followDesktopAppearance(GDBusConnection* bus);

/// Carries the preference onto GtkSettings from now on. Call once on the main thread, after GTK
/// is initialised.
void applyDesktopAppearance();

/// Weighs the session's GTK theme again after it changed (see
/// compat::handleEventsNotingThemeChanges). Main thread only.
void reweighSessionTheme();

/// Runs `then` on the main thread once the portal's first answer has been applied (or there is
/// no bus or no portal to answer), or when `bound` has passed, whichever comes first; at once
/// when that has already happened. Main thread.
void afterFirstDesktopAnswer(std::chrono::milliseconds bound, std::function<void()> then);

/// Sets or clears the application's own choice (None gives the application back to the
/// desktop's preference) and applies the result at once. Main thread only.
void setAppearanceOverride(core::appearance::Override choice);

}  // namespace mirvolt::gtk
