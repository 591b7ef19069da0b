/*
 * Builds the default menu bar as plain data and answers what a platform front end must know to
 * show it: mnemonic spelling, desktop accelerators, shortcut routing and enabled state.
 * buildDefaultMenu makes the menus with small factories, runs the caller's optional steps on them
 * and arranges them in display order. Item texts mark mnemonics with "&", which withoutMnemonic
 * and underscoreMnemonic translate. Trimming decodes UTF-8 itself so that spaces outside ASCII are
 * recognised.
 */
#include "shell/menu_model.hpp"

#include <array>
#include <stdexcept>
#include <utility>

namespace mirvolt::shell::menu {
namespace {

constexpr Modifiers kCommand{.command = true};
constexpr Modifiers kShiftCommand{.shift = true, .command = true};
constexpr Modifiers kOptionCommand{.option = true, .command = true};
constexpr Modifiers kControlCommand{.control = true, .command = true};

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
  // An empty name gives "About" rather than "About " with a trailing space.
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

// The same command with the same key also stands in the Window menu, so a change to one usually
// concerns the other.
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

// Decodes the UTF-8 code point that starts at `i`; `length` gets its byte count. A malformed or
// cut-off sequence decodes as U+FFFD of one byte, which is never white space.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  // Stays 1 until the whole sequence has passed its checks, so every early return advances the
  // caller by a single byte.
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t cp = 0;
  // Leads 0xC0 and 0xC1 could only begin overlong two-byte forms and are left out here, which is
  // why the later overlong check covers only three and four bytes.
  if (lead >= 0xC2 && lead < 0xE0)
    extra = 1, cp = lead & 0x1FU;
  else if (lead >= 0xE0 && lead < 0xF0)
    extra = 2, cp = lead & 0x0FU;
  else if (lead >= 0xF0 && lead < 0xF5)
    extra = 3, cp = lead & 0x07U;
  else
    return 0xFFFD;
  if (s.size() - i <= extra) return 0xFFFD;
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0U) != 0x80U) return 0xFFFD;
    // Each continuation byte adds six bits: E2 80 83 goes from 0x2 to 0x80 to 0x2003, an em space.
    cp = (cp << 6) | (byte(i + k) & 0x3FU);
  }
  // Overlong forms are malformed too (they must not smuggle in a space).
  if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return 0xFFFD;
  length = extra + 1;
  return cp;
}

// Unicode's White_Space property.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

// The reference points into menus, so it must not outlive the bar or a change to that list.
const Menu& MenuBar::menu(MenuId id) const {
  for (const Menu& m : menus)
    if (m.id == id) return m;
  throw std::out_of_range("the menu bar has no such menu");
}

Result<MenuBar> buildDefaultMenu(std::string_view productName, std::string_view reportedAppName,
                                 const BuildSteps& steps) {
  // The building order: the Window and Help menus come first (they carry roles the bar's
  // installation refers to), then the application menu and the rest in table order.
  std::array<Menu, 6> built{windowMenu(), helpMenu(), applicationMenu(productName, reportedAppName),
                            fileMenu(),   editMenu(), viewMenu()};
  // The steps see the menus in building order, Window first, before any is moved into the bar. The
  // first failure ends the build and becomes the returned error; an unset step is skipped.
  for (const Menu& m : built) {
    if (!steps.menu) break;
    if (auto failure = steps.menu(m)) return Error{std::move(*failure)};
  }
  MenuBar bar;
  // Display order, which differs from the building order. Each menu is moved out of built exactly
  // once, because the six ids are distinct.
  for (MenuId id : {MenuId::Application, MenuId::File, MenuId::Edit, MenuId::View, MenuId::Window,
                    MenuId::Help}) {
    for (Menu& m : built)
      if (m.id == id) bar.menus.push_back(std::move(m));
  }
  if (steps.bar)
    if (auto failure = steps.bar(bar)) return Error{std::move(*failure)};
  return bar;
}

// Returns a view into text, so the caller must keep the underlying characters alive. Input made up
// only of white space gives an empty view.
std::string_view trimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!isWhiteSpace(decodeAt(text, begin, length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0U) == 0x80U) --start;
    std::size_t length = 0;
    const char32_t c = decodeAt(text, start, length);
    // The decoded length must reach exactly to end. For a space followed by a stray 0x80, stepping
    // back lands on the space, whose length of 1 falls short, so the malformed tail is kept.
    if (start + length != end || !isWhiteSpace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// A single "&" marks the next character and is dropped, while "&&" is a literal ampersand: "Cu&t"
// gives "Cut" and "A&&B" gives "A&B".
std::string withoutMnemonic(std::string_view stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '&') {
      out += stored[i];
    } else if (i + 1 < stored.size() && stored[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

// Rewrites the marks in the underscore convention: "C&lose Window" becomes "C_lose Window". A
// literal underscore is doubled so that it is not read as a mark, and a lone "&" at the very end
// is dropped, since it has no character to mark.
std::string underscoreMnemonic(std::string_view stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char c = stored[i];
    if (c == '_') {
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
  // Full screen takes F11 without modifiers here, in place of its stored Control+Command+F. The
  // key test comes first, so an item without a key gets no accelerator whatever its action.
  if (item.action == Action::ToggleFullScreen) return DesktopAccelerator{.key = "F11"};
  const Modifiers& m = item.key->modifiers;
  // Command and Control both become Ctrl, so Redo's Shift+Command+Z turns into Ctrl+Shift+Z, and
  // two keys that differ only in those modifiers would collide.
  return DesktopAccelerator{.key = std::string(1, item.key->key),
                            .control = m.command || m.control,
                            .alt = m.option,
                            .shift = m.shift};
}

ShortcutRouting shortcutRouting(Action action) {
  // Quit and full screen are the only shortcuts a page cannot hold back. Every other one may be
  // a key the page needs (a web terminal's Ctrl+W deletes a word, Ctrl+H is backspace, Ctrl+M
  // is return), and on the Linux desktop Command and Control collapse onto one Ctrl.
  switch (action) {
    case Action::Quit:
    case Action::ToggleFullScreen: return ShortcutRouting::MenuFirst;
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
  return false;
}

// An empty menu, such as Help as built here, is enabled only where the platform fills it.
bool shownEnabled(const Menu& menu, const Platform& platform) {
  return !menu.items.empty() || filledBySystem(menu.role, platform);
}

// A submenu item is judged by its role: Services is shown disabled where the system does not fill
// it.
bool shownEnabled(const MenuItem& item, const Platform& platform) {
  if (!item.enabled) return false;
  return item.kind != ItemKind::Submenu || filledBySystem(item.submenuRole, platform);
}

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

}  // namespace mirvolt::shell::menu
