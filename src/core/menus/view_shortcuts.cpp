/*
 * Turns key presses, a page script's JSON key messages, mouse buttons and macOS key equivalents
 * into view commands, and picks what a reload acts on. Desktop keys go through one table:
 * desktopViewShortcut searches it, shellFirstViewShortcut narrows its answer by the document on
 * top, and viewKeyMessageCommand first unpacks a message into a PageKey. Nothing is carried out
 * here; the caller gets a command or nothing.
 */
#include "core/menus/view_shortcuts.hpp"

#include <nlohmann/json.hpp>

#include "core/page_scripts/protocol.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/top_document.hpp"

namespace mirvolt::core::view {

const std::vector<PageShortcut>& desktopViewShortcuts() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; the keys are views of string literals.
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

namespace {

// Back and forward stay the page's everywhere: a page may take Alt+Left for itself, and going
// back is no way out of a page that keeps the window (history.pushState fills the history).
// Of the reload keys only F5, which no text editing uses.
bool isShellFirst(const PageKey& key, ViewCommand command) {
  // F5 and Ctrl+R both give Reload, so the command alone cannot tell them apart and the key is
  // checked too.
  return command == ViewCommand::Home || (command == ViewCommand::Reload && key.key == "F5");
}

}  // namespace

std::optional<ViewCommand> shellFirstViewShortcut(const PageKey& key, TopDocument top) {
  if (top == TopDocument::HostPage) return std::nullopt;
  const auto command = desktopViewShortcut(key);
  if (!command || !isShellFirst(key, *command)) return std::nullopt;
  return command;
}

std::string_view commandName(ViewCommand command) {
  switch (command) {
    case ViewCommand::Back: return protocol::kBackCommand;
    case ViewCommand::Forward: return protocol::kForwardCommand;
    case ViewCommand::Reload: return protocol::kReloadCommand;
    case ViewCommand::Home: return protocol::kHomeCommand;
  }
  return "";
}

std::optional<ViewCommand> viewKeyMessageCommand(std::string_view message) {
  // DOM key values are short; anything much longer is no key message.
  constexpr std::size_t kMaxMessageBytes = 256;
  // Checked before parsing, so an oversized text costs no parse.
  if (message.size() > kMaxMessageBytes) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which fails the is_array test
  // below.
  const nlohmann::json doc = nlohmann::json::parse(message, nullptr, false);
  // The size is tested before any index is used, because indexing a const array past its end is
  // undefined.
  if (!doc.is_array() || doc.size() != 5 || !doc[0].is_string()) return std::nullopt;
  for (std::size_t i = 1; i < 5; ++i)
    if (!doc[i].is_boolean()) return std::nullopt;
  // The PageKey only views this string inside doc, which outlives the lookup. For example,
  // ["ArrowLeft",false,true,false,false] is Alt+Left and gives Back.
  const auto& key = doc[0].get_ref<const std::string&>();
  return desktopViewShortcut({.key = key,
                              .control = doc[1].get<bool>(),
                              .alt = doc[2].get<bool>(),
                              .shift = doc[3].get<bool>(),
                              .meta = doc[4].get<bool>()});
}

std::optional<ViewCommand> mouseButtonCommand(unsigned button) {
  if (button == 8) return ViewCommand::Back;
  if (button == 9) return ViewCommand::Forward;
  return std::nullopt;
}

std::optional<ViewCommand> macViewShortcut(char key, const menu::Modifiers& m) {
  // Shift is left to the lines below, which each demand or forbid it: Command+Shift+R gives
  // nothing, and neither does Command+H.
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
