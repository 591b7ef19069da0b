#include "core/bridge/permissions.hpp"

#include <algorithm>
#include <initializer_list>

#include "core/text/app_origin.hpp"

namespace mirvolt::core {
namespace {

// One group's commands and the ones its default set allows. Every command gets an
// "allow-<name>" and a "deny-<name>" permission, with "_" written as "-".
//
// The catalogue describes the permissions of a whole command set so that capabilities naming
// them resolve as they would elsewhere. Mirvolt itself implements two of these commands, the
// window group's theme and set_theme (shell/bridge/dispatch.cpp); every other command listed
// here does not exist in Mirvolt, and a call to one is answered "not found" once the gate lets
// it through.
struct GroupCatalogue {
  std::string_view group;
  std::initializer_list<std::string_view> commands;
  std::initializer_list<std::string_view> defaults;
};

// The window group's default set allows its reading commands only; every command that changes
// a window, set_theme among them, needs a permission of its own.
const GroupCatalogue kGroups[] = {
    {"app",
     {"version", "name", "identifier", "default_window_icon", "show", "hide", "set_app_theme"},
     {"version", "name", "identifier", "default_window_icon"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}, {"listen", "unlisten", "emit", "emit_to"}},
    {"image", {"new", "from_bytes", "rgba", "size"}, {"new", "from_bytes", "rgba", "size"}},
    {"menu",
     {"new", "append", "prepend", "insert", "remove", "items", "get", "popup", "create_default",
      "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled"},
     {"new", "append", "prepend", "insert", "remove", "items", "get", "popup", "create_default",
      "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"},
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"resources", {"close"}, {"close"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible"},
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "create_webview", "webview_close",
      "set_webview_size", "set_webview_position", "set_webview_focus", "set_webview_zoom", "print"},
     {"get_all_webviews", "webview_position", "webview_size"}},
    {"window",
     {"get_all_windows", "scale_factor",  "inner_position", "outer_position", "inner_size",
      "outer_size",      "is_fullscreen", "is_minimized",   "is_maximized",   "is_focused",
      "is_decorated",    "is_resizable",  "is_visible",     "title",          "theme",
      "set_title",       "set_size",      "set_position",   "set_focus",      "set_theme",
      "minimize",        "maximize",      "close",          "show",           "hide"},
     {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
      "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
      "is_resizable", "is_visible", "title", "theme"}},
};

std::string dashed(std::string_view command) {
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

PermissionManifest manifestOf(const GroupCatalogue& g) {
  PermissionManifest m{std::string(g.group), {}, {}};
  for (std::string_view cmd : g.commands) {
    m.permissions.push_back({"allow-" + dashed(cmd), {std::string(cmd)}, {}});
    m.permissions.push_back({"deny-" + dashed(cmd), {}, {std::string(cmd)}});
  }
  PermissionSet def{"default", {}};
  for (std::string_view cmd : g.defaults) def.permissions.push_back("allow-" + dashed(cmd));
  m.sets.push_back(std::move(def));
  return m;
}

}  // namespace

const Permission* PermissionManifest::permission(std::string_view name) const {
  for (const Permission& p : permissions)
    if (p.name == name) return &p;
  return nullptr;
}

const PermissionSet* PermissionManifest::set(std::string_view name) const {
  for (const PermissionSet& s : sets)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<PermissionManifest> coreManifests() {
  std::vector<PermissionManifest> out;
  PermissionManifest umbrella{"core", {}, {{"default", {}}}};
  for (const GroupCatalogue& g : kGroups) {
    out.push_back(manifestOf(g));
    umbrella.sets.front().permissions.push_back(std::string(g.group) + ":default");
  }
  out.push_back(std::move(umbrella));
  return out;
}

RequestOrigin classifyOrigin(std::string_view documentUrl) {
  if (isAppLocalUrl(documentUrl)) return AppLocalOrigin{};
  return RemoteOrigin{std::string(documentUrl)};
}

bool matchesPattern(std::string_view pattern, std::string_view text) {
  // Greedy wildcard match with one backtrack point: linear in practice, never exponential.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

bool admits(const AccessEntry& entry, const GateQuery& q) {
  const bool originOk = std::visit(
      [&](const auto& rule) {
        using Rule = std::decay_t<decltype(rule)>;
        if constexpr (std::is_same_v<Rule, AppLocalOnly>) {
          return std::holds_alternative<AppLocalOrigin>(q.origin);
        } else {
          const auto* remote = std::get_if<RemoteOrigin>(&q.origin);
          return remote != nullptr && matchesPattern(rule.pattern, remote->url);
        }
      },
      entry.origin);
  if (!originOk) return false;
  const auto any = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pat) { return matchesPattern(pat, label); });
  };
  return any(entry.windows, q.windowLabel) || any(entry.webviews, q.webviewLabel);
}

}  // namespace

std::vector<AccessEntry> allowingEntries(const PermissionTable& table, const GateQuery& query) {
  if (auto denied = table.deniedCommands.find(query.command);
      denied != table.deniedCommands.end()) {
    for (const AccessEntry& e : denied->second)
      if (admits(e, query)) return {};
  }
  std::vector<AccessEntry> out;
  if (auto allowed = table.allowedCommands.find(query.command);
      allowed != table.allowedCommands.end()) {
    for (const AccessEntry& e : allowed->second)
      if (admits(e, query)) out.push_back(e);
  }
  return out;
}

}  // namespace mirvolt::core
