/*
 * Builds a fixed set of menus as plain values and answers how a platform should show them.
 * buildDefaultMenu gets each menu from a function of its own, offers them to the caller's steps
 * and then arranges them into a bar. The other functions keep no state and work on single texts,
 * items, roles or menus. menuFirstAccelerators joins several of them: it builds the menus again
 * and filters the items through shortcutRouting and desktopAccelerator, so it follows a change to
 * the menu tables by itself.
 */
#include "core/menus/menu_model.hpp"

#include <array>
#include <utility>

#include "core/text/text.hpp"

namespace mirvolt::core::menu {
namespace {

constexpr Modifiers kCommand{.command = true};
constexpr Modifiers kShiftCommand{.shift = true, .command = true};
constexpr Modifiers kOptionCommand{.option = true, .command = true};
constexpr Modifiers kControlCommand{.control = true, .command = true};

// The responder is kept as a view, not copied, so its text must outlive the item; the callers here
// pass string literals.
MenuItem command(std::string text, Action action, std::string_view responder,
                 std::optional<KeyEquivalent> key = std::nullopt) {
  return MenuItem{.kind = ItemKind::Command,
                  .text = std::move(text),
                  .key = key,
                  .action = action,
                  .responderAction = responder};
}

MenuItem separator() { return MenuItem{.kind = ItemKind::Separator}; }

// The texts built with the application name: the prefix and the name, trimmed as a whole.
std::string withAppName(std::string_view prefix, std::string_view name) {
  // An empty name leaves "About " with a space at its end, which the trim turns into "About".
  std::string text(prefix);
  text += name;
  return std::string(trimWhiteSpace(text));
}

Menu windowMenu() {
  return Menu{MenuId::Window,
              "Window",
              MenuRole::Window,
              {command("&Minimize", Action::Minimize, "performMiniaturize:", {{'m', kCommand}}),
               command("Zoom", Action::Zoom, "performZoom:"), separator(),
               command("C&lose Window", Action::CloseWindow, "performClose:", {{'w', kCommand}})}};
}

// With no items of its own, this menu is enabled only where the system fills it.
Menu helpMenu() { return Menu{MenuId::Help, "Help", MenuRole::Help, {}}; }

Menu applicationMenu(std::string_view productName, std::string_view appName) {
  MenuItem services{
      .kind = ItemKind::Submenu, .text = "Services", .submenuRole = MenuRole::Services};
  return Menu{
      MenuId::Application,
      std::string(productName),
      MenuRole::None,
      {command(withAppName("About ", appName), Action::About, ""), separator(), std::move(services),
       separator(),
       command(withAppName("Hide ", appName), Action::Hide, "hide:", {{'h', kCommand}}),
       command("Hide Others", Action::HideOthers,
               "hideOtherApplications:", {{'h', kOptionCommand}}),
       separator(),
       command(withAppName("Quit ", appName), Action::Quit, "terminate:", {{'q', kCommand}})}};
}

// Close Window is also in the Window menu with the same key and action, so a search by either
// finds two items.
Menu fileMenu() {
  return Menu{MenuId::File,
              "File",
              MenuRole::None,
              {command("C&lose Window", Action::CloseWindow, "performClose:", {{'w', kCommand}})}};
}

Menu editMenu() {
  return Menu{MenuId::Edit,
              "Edit",
              MenuRole::None,
              {command("Undo", Action::Undo, "undo:", {{'z', kCommand}}),
               command("Redo", Action::Redo, "redo:", {{'z', kShiftCommand}}), separator(),
               command("Cu&t", Action::Cut, "cut:", {{'x', kCommand}}),
               command("&Copy", Action::Copy, "copy:", {{'c', kCommand}}),
               command("&Paste", Action::Paste, "paste:", {{'v', kCommand}}),
               command("Select &All", Action::SelectAll, "selectAll:", {{'a', kCommand}})}};
}

Menu viewMenu() {
  return Menu{MenuId::View,
              "View",
              MenuRole::None,
              {command("Toggle Full Screen", Action::ToggleFullScreen,
                       "toggleFullScreen:", {{'f', kControlCommand}})}};
}

}  // namespace

Result<MenuBar> buildDefaultMenu(std::string_view productName, std::string_view reportedAppName,
                                 const BuildSteps& steps) {
  // The building order: the Window and Help menus come first (they carry roles the bar's
  // installation refers to), then the application menu and the rest in table order.
  std::array<Menu, 6> built{windowMenu(), helpMenu(), applicationMenu(productName, reportedAppName),
                            fileMenu(),   editMenu(), viewMenu()};
  // The steps see the menus before the loop below moves them into the bar, so a step must not hold
  // on to the reference it is given.
  for (const Menu& m : built) {
    if (!steps.menu) break;
    MIRVOLT_TRY_STEP(steps.menu(m));
  }
  MenuBar bar;
  for (MenuId id : {MenuId::Application, MenuId::File, MenuId::Edit, MenuId::View, MenuId::Window,
                    MenuId::Help}) {
    // Matching by id lets the building order differ from the bar's. Moving a menu leaves its id
    // readable, but each id is looked for once, so no emptied menu is added.
    for (Menu& m : built)
      if (m.id == id) bar.menus.push_back(std::move(m));
  }
  if (steps.bar) MIRVOLT_TRY_STEP(steps.bar(bar));
  return bar;
}

std::string withoutMnemonic(std::string_view stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '&') {
      out += stored[i];
    } else if (i + 1 < stored.size() && stored[i + 1] == '&') {
      out += '&';
      // Skips the second "&" of a pair, which would otherwise be read as a marker of its own:
      // "A&&B" gives "A&B", while "C&lose" gives "Close".
      ++i;
    }
  }
  return out;
}

std::string underscoreMnemonic(std::string_view stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char c = stored[i];
    if (c == '_') {
      // A single underscore would be read as a mnemonic mark, so "a_b" becomes "a__b".
      out += "__";
    } else if (c != '&') {
      out += c;
    } else if (i + 1 < stored.size() && stored[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (i + 1 < stored.size()) {
      out += '_';
    }
  }
  return out;
}

std::optional<DesktopAccelerator> desktopAccelerator(const MenuItem& item) {
  if (!item.key) return std::nullopt;
  if (item.action == Action::ToggleFullScreen) return DesktopAccelerator{.key = "F11"};
  const Modifiers& m = item.key->modifiers;
  // Redo, Shift and Command with z, gives "z" with control and shift; Hide Others gives "h" with
  // control and alt.
  return DesktopAccelerator{.key = std::string(1, item.key->key),
                            .control = m.command || m.control,
                            .alt = m.option,
                            .shift = m.shift};
}

// With the tables above this yields "q" with control, then "F11", in the bar's order.
std::vector<DesktopAccelerator> menuFirstAccelerators() {
  std::vector<DesktopAccelerator> keys;
  // The names in the texts play no part in the keys.
  const Result<MenuBar> bar = buildDefaultMenu("", "");
  if (!bar) return keys;
  for (const Menu& menu : bar.value().menus)
    for (const MenuItem& item : menu.items)
      if (shortcutRouting(item.action) == ShortcutRouting::MenuFirst)
        if (auto accelerator = desktopAccelerator(item)) keys.push_back(std::move(*accelerator));
  return keys;
}

ShortcutRouting shortcutRouting(Action action) {
  // Quit and full screen are the only shortcuts a page cannot hold back. Every other one may be
  // a key the page needs (a web terminal's Ctrl+W deletes a word, Ctrl+H is backspace, Ctrl+M
  // is return), and on the Linux desktop Command and Control collapse onto one Ctrl.
  switch (action) {
    case Action::Quit:
    case Action::ToggleFullScreen: return ShortcutRouting::MenuFirst;
    // An action added to the enum lands here, so its shortcut goes to the page first unless it is
    // named above.
    default: return ShortcutRouting::PageFirst;
  }
}

bool filledBySystem(MenuRole role, const Platform& platform) {
  switch (role) {
    case MenuRole::Window: return platform.fillsWindowMenu;
    case MenuRole::Help: return platform.fillsHelpMenu;
    case MenuRole::Services: return platform.fillsServicesMenu;
    case MenuRole::None: return false;
  }
  // Reached only by a value outside the enumerators; with no default in the switch, a compiler
  // that checks for it can point out a role without a case.
  return false;
}

bool shownEnabled(const Menu& menu, const Platform& platform) {
  return !menu.items.empty() || filledBySystem(menu.role, platform);
}

bool shownEnabled(const MenuItem& item, const Platform& platform) {
  // The item's own flag wins: a disabled Services item stays disabled even where the system fills
  // its submenu.
  if (!item.enabled) return false;
  return item.kind != ItemKind::Submenu || filledBySystem(item.submenuRole, platform);
}

// Without a publisher, authors stays unset rather than becoming an empty list, so the panel can
// still fall back for it.
AboutRecord aboutRecord(const AppContext& context) {
  AboutRecord record;
  record.name = context.package.name;
  record.version = context.package.version.str();
  record.copyright = context.config.bundle.copyright;
  if (context.config.bundle.publisher)
    record.authors = std::vector<std::string>{*context.config.bundle.publisher};
  record.icon = context.appIcon;
  return record;
}

}  // namespace mirvolt::core::menu
