/*
 * Maps key presses and mouse buttons to view commands and picks what a reload acts on. The mappers
 * keep no state and return nullopt for input that is not theirs, while reloadTarget rests entirely
 * on showsHostPage.
 */
#include "shell/view_shortcuts.hpp"

#include "shell/app_origin.hpp"

namespace mirvolt::shell::view {

std::optional<ViewCommand> desktopViewShortcut(const DesktopKey& k) {
  // Modifiers must match exactly: Ctrl+Shift+R and Ctrl+F5 give no command.
  const bool none = !k.control && !k.alt && !k.shift;
  const bool alt_only = k.alt && !k.control && !k.shift;
  const bool control_only = k.control && !k.alt && !k.shift;
  if (alt_only && k.key == "Left") return ViewCommand::Back;
  if (alt_only && k.key == "Right") return ViewCommand::Forward;
  if (alt_only && k.key == "Home") return ViewCommand::Home;
  if (none && k.key == "F5") return ViewCommand::Reload;
  if (control_only && k.key == "r") return ViewCommand::Reload;
  return std::nullopt;
}

std::optional<ViewCommand> mouseButtonCommand(unsigned button) {
  if (button == 8) return ViewCommand::Back;
  if (button == 9) return ViewCommand::Forward;
  return std::nullopt;
}

std::optional<ViewCommand> macViewShortcut(char key, const menu::Modifiers& m) {
  // Shift is not settled here, because it tells Home apart from the other three.
  if (!m.command || m.control || m.option) return std::nullopt;
  if (!m.shift && key == '[') return ViewCommand::Back;
  if (!m.shift && key == ']') return ViewCommand::Forward;
  if (!m.shift && key == 'r') return ViewCommand::Reload;
  if (m.shift && key == 'h') return ViewCommand::Home;
  return std::nullopt;
}

bool showsHostPage(std::string_view uri) {
  if (!uri.starts_with(kAppRootUrl)) return false;
  std::string_view path = uri.substr(kAppRootUrl.size());
  // Without "?" or "#" the search gives npos and the whole path is kept; "index.html?x=1#top" is
  // cut to "index.html".
  path = path.substr(0, path.find_first_of("?#"));
  return path.empty() || path == "index.html";
}

ReloadTarget reloadTarget(std::string_view topLevelUri) {
  return showsHostPage(topLevelUri) ? ReloadTarget::DashboardFrame : ReloadTarget::TopLevel;
}

}  // namespace mirvolt::shell::view
