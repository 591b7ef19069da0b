// The web view's own shortcuts, apart from the menu: history, reload and the way home. They are
// no menu items; like the menu's page-first shortcuts they act only on keys (and mouse buttons)
// that the page leaves alone. This file says which input means which command, and what a reload
// reloads.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/menu_model.hpp"

namespace mirvolt::shell::view {

/// What a web view shortcut does.
enum class ViewCommand : std::uint8_t {
  Back,     ///< one step back in the window's session history, frame navigations included
  Forward,  ///< one step forward
  Reload,   ///< reload what the window shows (see reloadTarget)
  Home,     ///< load the host page again, whatever the window shows
};

/// A key press on the Linux desktop: the X keysym name ("Left", "F5", "r": letters in lower
/// case) and the Ctrl, Alt and Shift modifiers.
struct DesktopKey {
  std::string_view key;
  bool control = false, alt = false, shift = false;
};

/// Alt+Left, Alt+Right, F5, Ctrl+R, Alt+Home; none for every other key.
[[nodiscard]] std::optional<ViewCommand> desktopViewShortcut(const DesktopKey& key);

/// The mouse's back (8) and forward (9) buttons, numbered as X numbers them.
[[nodiscard]] std::optional<ViewCommand> mouseButtonCommand(unsigned button);

/// The macOS key equivalents: Command+[, Command+], Command+R, Command+Shift+H. `key` is the
/// character the key gives without modifiers, in lower case.
[[nodiscard]] std::optional<ViewCommand> macViewShortcut(char key, const menu::Modifiers& modifiers);

/// What a reload reloads.
enum class ReloadTarget : std::uint8_t {
  DashboardFrame,  ///< the host page is on top: the dashboard frame at its current address
  TopLevel,        ///< another document replaced the host page: that document
};

/// Decided by the web view's committed top-level address.
[[nodiscard]] ReloadTarget reloadTarget(std::string_view topLevelUri);

/// Whether the top-level document is the host page (the root of the app-local origin, with any
/// query or fragment); false for an empty address (nothing committed yet).
[[nodiscard]] bool showsHostPage(std::string_view topLevelUri);

}  // namespace mirvolt::shell::view
