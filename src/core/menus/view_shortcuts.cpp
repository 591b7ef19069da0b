#include "core/menus/view_shortcuts.hpp"

#include <nlohmann/json.hpp>

#include "core/text/app_origin.hpp"
#include "core/web_view/top_document.hpp"

namespace mirvolt::core::view {

const std::vector<PageShortcut>& desktopViewShortcuts() {
  static const std::vector<PageShortcut> table = {
      {{.key = "ArrowLeft", .alt = true}, ViewCommand::Back},
      {{.key = "ArrowRight", .alt = true}, ViewCommand::Forward},
      {{.key = "F5"}, ViewCommand::Reload},
      {{.key = "r", .control = true}, ViewCommand::Reload},
      {{.key = "Home", .alt = true}, ViewCommand::Home},
  };
  return table;
}

std::optional<ViewCommand> desktopViewShortcut(const PageKey& key) {
  for (const PageShortcut& s : desktopViewShortcuts())
    if (s.key == key) return s.command;
  return std::nullopt;
}

std::string_view commandName(ViewCommand command) {
  switch (command) {
    case ViewCommand::Back: return "back";
    case ViewCommand::Forward: return "forward";
    case ViewCommand::Reload: return "reload";
    case ViewCommand::Home: return "home";
  }
  return "";
}

std::string desktopViewShortcutsJson() {
  nlohmann::json table = nlohmann::json::array();
  for (const PageShortcut& s : desktopViewShortcuts())
    table.push_back({{"key", s.key.key},
                     {"ctrl", s.key.control},
                     {"alt", s.key.alt},
                     {"shift", s.key.shift},
                     {"command", commandName(s.command)}});
  return table.dump();
}

std::string viewScriptSource(std::string_view script, bool withShortcuts) {
  std::string source(script);
  const auto substitute = [&](std::string_view marker, const std::string& value) {
    for (auto at = source.find(marker); at != std::string::npos;
         at = source.find(marker, at + value.size()))
      source.replace(at, marker.size(), value);
  };
  substitute("@APP_ORIGIN@", std::string(kAppOrigin));
  substitute("@SHORTCUTS@", withShortcuts ? desktopViewShortcutsJson() : "[]");
  return source;
}

std::optional<ViewCommand> mouseButtonCommand(unsigned button) {
  if (button == 8) return ViewCommand::Back;
  if (button == 9) return ViewCommand::Forward;
  return std::nullopt;
}

std::optional<ViewCommand> macViewShortcut(char key, const menu::Modifiers& m) {
  if (!m.command || m.control || m.option) return std::nullopt;
  if (!m.shift && key == '[') return ViewCommand::Back;
  if (!m.shift && key == ']') return ViewCommand::Forward;
  if (!m.shift && key == 'r') return ViewCommand::Reload;
  if (m.shift && key == 'h') return ViewCommand::Home;
  return std::nullopt;
}

ReloadTarget reloadTarget(std::string_view topLevelUri) {
  return hostPageOnTop(topLevelUri) ? ReloadTarget::DashboardFrame : ReloadTarget::TopLevel;
}

}  // namespace mirvolt::core::view
