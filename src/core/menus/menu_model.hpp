// The default application menu as data: six menus with their items, key equivalents, actions
// and roles, the About record, and the rules by which a desktop without a macOS menu bar shows
// them (mnemonic underscores, Ctrl/Alt accelerators, which shortcuts the page sees first).
//
// Start with buildDefaultMenu: it builds the menus in the fixed building order and hands each
// finished menu, then the bar, to the backend's steps, so a backend creates its widgets in the
// same order and any failure of its own stops the building and fails the run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/program/context.hpp"
#include "core/result.hpp"

namespace mirvolt::core::menu {

/// What an item does; backends dispatch on this. None for separators and submenu holders.
enum class Action : std::uint8_t {
  None,
  About,
  Hide,
  HideOthers,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  ToggleFullScreen,
  Minimize,
  Zoom,
};

/// The six menus, by identity (independent of their titles).
enum class MenuId : std::uint8_t { Application, File, Edit, View, Window, Help };

/// A role the system gives a menu: it adds the open windows to the window menu, its help search
/// to the help menu, and the system's services to the services menu.
enum class MenuRole : std::uint8_t { None, Window, Help, Services };

/// Modifier flags of a key equivalent, one to one the macOS flags.
struct Modifiers {
  bool shift = false, control = false, option = false, command = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

/// A key equivalent: a lower-case letter and its modifiers.
struct KeyEquivalent {
  char key = 0;
  Modifiers modifiers;
  friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

enum class ItemKind : std::uint8_t {
  Command,    ///< an ordinary item with an action
  Separator,  ///< a separator line; no text, key or action
  Submenu,    ///< an item that carries an empty submenu with a role (Services)
};

struct MenuItem {
  ItemKind kind = ItemKind::Command;
  std::string text{};  ///< stored text: an "&" marks the next letter as mnemonic
  std::optional<KeyEquivalent> key{};
  Action action = Action::None;
  /// The standard responder action the item sends ("performClose:"); empty for About, which the
  /// shell answers itself, and for separators and submenu holders.
  std::string_view responderAction{};
  MenuRole submenuRole = MenuRole::None;  ///< role of the carried submenu (Submenu kind)
  bool enabled = true;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
  MenuId id = MenuId::Application;
  std::string title;
  MenuRole role = MenuRole::None;
  std::vector<MenuItem> items;
};

/// The menu bar: the six menus left to right.
struct MenuBar {
  std::vector<Menu> menus;
};

/// The backend's part of building: `menu` receives each menu once it is complete, in the
/// building order (Window, Help, application, File, Edit, View); `bar` receives the bar with all
/// six in their left-to-right order. Either may fail with a description, which stops the
/// building. An empty function is skipped.
struct BuildSteps {
  std::function<Result<void>(const Menu&)> menu;
  std::function<Result<void>(const MenuBar&)> bar;
};

/// Builds the default menu. `productName` titles the application menu; `reportedAppName` is the
/// name the system reports for the running application (empty when it reports none) and goes
/// into the About, Hide and Quit texts, each trimmed of white space at both ends. Fails with the
/// first step's failure.
Result<MenuBar> buildDefaultMenu(std::string_view productName, std::string_view reportedAppName,
                                 const BuildSteps& steps = {});

/// The shown title of a stored text where mnemonics are not underlined (macOS): every marking
/// "&" removed; "&&" stands for one literal "&".
[[nodiscard]] std::string withoutMnemonic(std::string_view stored);

/// The stored text in the underscore convention of the Linux desktop toolkits: "&x" becomes
/// "_x", a literal "_" is doubled, "&&" is one literal "&", a trailing lone "&" is dropped.
[[nodiscard]] std::string underscoreMnemonic(std::string_view stored);

/// A shortcut as the Linux desktop writes it: a key name (the X keysym name, "w" or "F11") and
/// the Ctrl, Alt and Shift modifiers.
struct DesktopAccelerator {
  std::string key{};
  bool control = false, alt = false, shift = false;
  friend bool operator==(const DesktopAccelerator&, const DesktopAccelerator&) = default;
};

/// The item's shortcut on the Linux desktop: Command and Control both become Ctrl, Option Alt,
/// Shift Shift. Toggle Full Screen, whose Control+Command would collapse onto one Ctrl, takes
/// F11, the desktop's own full-screen key. None when the item has no key equivalent.
[[nodiscard]] std::optional<DesktopAccelerator> desktopAccelerator(const MenuItem& item);

/// Who sees a key press that matches a menu shortcut first.
enum class ShortcutRouting : std::uint8_t {
  /// The page first: a text field (in any frame) and a page that handles its own Ctrl+W, Ctrl+H
  /// or Ctrl+Z keep them; the menu acts only on keys the page left alone (did not cancel).
  PageFirst,
  /// The menu first: Quit and Toggle Full Screen, which no page can hold back.
  MenuFirst,
};

[[nodiscard]] ShortcutRouting shortcutRouting(Action action);

/// The desktop shortcuts of the default menu's menu-first items, which the window hands to the
/// menu before the page.
[[nodiscard]] std::vector<DesktopAccelerator> menuFirstAccelerators();

/// Which menu roles the platform's system fills with items of its own (macOS fills all three;
/// a Linux desktop none).
struct Platform {
  bool fillsWindowMenu = false, fillsHelpMenu = false, fillsServicesMenu = false;
};

/// Whether a menu of the bar is shown enabled: it has items, or the system fills it. An empty
/// menu that nothing fills (Help on a Linux desktop) is shown disabled rather than as an empty
/// box.
[[nodiscard]] bool shownEnabled(const Menu& menu, const Platform& platform);

/// Whether an item is shown enabled: a submenu holder (Services) only when the system fills
/// its submenu; every other item as the model says.
[[nodiscard]] bool shownEnabled(const MenuItem& item, const Platform& platform);

/// The record the standard About panel is shown with; only the given fields are set, the panel
/// falls back to the platform's own for the others.
struct AboutRecord {
  std::optional<std::string> name, version, shortVersion, copyright, credits;
  std::optional<std::vector<std::string>> authors;
  std::optional<Icon> icon;
  std::optional<std::string> comments, license, website, websiteLabel;
};

/// The About record of the application: name and version from the package facts, copyright and
/// authors (the publisher as a one-element list) from the bundle section when set.
[[nodiscard]] AboutRecord aboutRecord(const AppContext& context);

}  // namespace mirvolt::core::menu
