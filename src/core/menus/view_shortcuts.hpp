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
#include "core/web_view/top_document.hpp"

namespace mirvolt::core::view {

/// What a web view shortcut does.
enum class ViewCommand : std::uint8_t {
  Back,     ///< one step back in the window's session history, frame navigations included
  Forward,  ///< one step forward
  Reload,   ///< reload what the window shows (see reloadTarget)
  Home,     ///< load the host page again, whatever the window shows
};

/// A key press as a page sees it: the DOM key value ("ArrowLeft", "F5", "r") and the Ctrl,
/// Alt, Shift and Meta modifiers (Meta is never part of a view shortcut).
struct PageKey {
  std::string_view key;
  bool control = false, alt = false, shift = false, meta = false;
  friend bool operator==(const PageKey&, const PageKey&) = default;
};

/// The Linux desktop's view shortcuts: Alt+Left, Alt+Right, F5, Ctrl+R, Alt+Home.
struct PageShortcut {
  PageKey key;
  ViewCommand command;
};
[[nodiscard]] const std::vector<PageShortcut>& desktopViewShortcuts();

/// The command of a key press; none for every key that is not in the table, exactly as it is
/// there (the same key value and the same four modifiers).
[[nodiscard]] std::optional<ViewCommand> desktopViewShortcut(const PageKey& key);

/// The view shortcuts that are Mirvolt's before the page sees the key: while a document other than
/// the host page is on top, the way home (Alt+Home) and the reload of that document by F5, so that
/// no page reached by a top-level navigation can hold them back. Ctrl+R stays the page's, as a
/// web terminal's reverse search. While the host page is on top every view
/// shortcut is the dashboard's first (none here). Matched as desktopViewShortcut matches. (The
/// macOS key equivalents are the web view's before the page's everywhere, as on any Mac.)
[[nodiscard]] std::optional<ViewCommand> shellFirstViewShortcut(const PageKey& key,
                                                                TopDocument top);

/// The command's name as the shell's page-side script knows it (protocol::kBackCommand and the
/// like).
[[nodiscard]] std::string_view commandName(ViewCommand command);

/// The command of a view script's key message (protocol::kViewKeyHandler: the JSON text
/// [key, ctrl, alt, shift, meta]) by desktopViewShortcut; none for a key not in the table and
/// for any text that is not such a message.
[[nodiscard]] std::optional<ViewCommand> viewKeyMessageCommand(std::string_view message);

/// The mouse's back (8) and forward (9) buttons, numbered as X numbers them.
[[nodiscard]] std::optional<ViewCommand> mouseButtonCommand(unsigned button);

/// The macOS key equivalents: Command+[, Command+], Command+R, Command+Shift+H. `key` is the
/// character the key gives without modifiers, in lower case.
[[nodiscard]] std::optional<ViewCommand> macViewShortcut(char key,
                                                         const menu::Modifiers& modifiers);

/// What a reload reloads.
enum class ReloadTarget : std::uint8_t {
  DashboardFrame,  ///< the host page is on top: the dashboard frame at its current address
  TopLevel,        ///< another document replaced the host page: that document
};

/// Decided by the web view's committed top-level address (core::hostPageOnTop).
[[nodiscard]] ReloadTarget reloadTarget(std::string_view topLevelUri);

}  // namespace mirvolt::core::view
