// The web view's own shortcuts, apart from the menu: history, reload and the way home. They are
// no menu items; like the menu's page-first shortcuts they act only on keys that the page leaves
// alone (does not cancel). This file says which input means which command, and what a reload
// reloads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/menus/menu_model.hpp"

namespace mirvolt::core::view {

/// What a web view shortcut does.
enum class ViewCommand : std::uint8_t {
  Back,     ///< one step back in the window's session history, frame navigations included
  Forward,  ///< one step forward
  Reload,   ///< reload what the window shows (see reloadTarget)
  Home,     ///< load the host page again, whatever the window shows
};

/// A key press as a page sees it: the DOM key value ("ArrowLeft", "F5", "r") and the Ctrl,
/// Alt and Shift modifiers (Meta is never part of a view shortcut).
struct PageKey {
  std::string_view key;
  bool control = false, alt = false, shift = false;
  friend bool operator==(const PageKey&, const PageKey&) = default;
};

/// The Linux desktop's view shortcuts: Alt+Left, Alt+Right, F5, Ctrl+R, Alt+Home.
struct PageShortcut {
  PageKey key;
  ViewCommand command;
};
[[nodiscard]] const std::vector<PageShortcut>& desktopViewShortcuts();

/// The command of a key press; none for every key that is not in the table.
[[nodiscard]] std::optional<ViewCommand> desktopViewShortcut(const PageKey& key);

/// The command's name as the shell's page-side script knows it: "back", "forward", "reload",
/// "home".
[[nodiscard]] std::string_view commandName(ViewCommand command);

/// The table as the JSON array the page-side script reads:
/// [{"key":"ArrowLeft","ctrl":false,"alt":true,"shift":false,"command":"back"}, ...].
[[nodiscard]] std::string desktopViewShortcutsJson();

/// The mouse's back (8) and forward (9) buttons, numbered as X numbers them.
[[nodiscard]] std::optional<ViewCommand> mouseButtonCommand(unsigned button);

/// The macOS key equivalents: Command+[, Command+], Command+R, Command+Shift+H. `key` is the
/// character the key gives without modifiers, in lower case.
[[nodiscard]] std::optional<ViewCommand> macViewShortcut(char key,
                                                         const menu::Modifiers& modifiers);

/// The script world of the shell's view scripts (src/core/page_scripts/js/view_keys.js,
/// view_host.js).
inline constexpr std::string_view kViewScriptWorld = "mirvolt-view";

/// Run in the host page's view script world: asks the dashboard frame's copy of view_keys.js to
/// reload the frame at its current address, which the host page cannot read across origins.
inline constexpr std::string_view kReloadDashboardFrameScript =
    "(() => { const f = document.getElementById('mirvolt-frame');"
    " if (f && f.contentWindow) f.contentWindow.postMessage({ mirvoltShell: 'reload-frame' }, "
    "'*'); })()";

/// A view script's source with "@APP_ORIGIN@" and "@SHORTCUTS@" filled in (the table as JSON;
/// `withShortcuts` false gives an empty table, for a platform whose key equivalents the backend
/// handles itself).
[[nodiscard]] std::string viewScriptSource(std::string_view script, bool withShortcuts);

/// What a reload reloads.
enum class ReloadTarget : std::uint8_t {
  DashboardFrame,  ///< the host page is on top: the dashboard frame at its current address
  TopLevel,        ///< another document replaced the host page: that document
};

/// Decided by the web view's committed top-level address (core::hostPageOnTop).
[[nodiscard]] ReloadTarget reloadTarget(std::string_view topLevelUri);

}  // namespace mirvolt::core::view
