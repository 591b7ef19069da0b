// Permission data: the shell's manifests of its command groups and the build-time permission
// table the gate decides from.
//
// A page names a command by its command string (see shell/bridge/command.hpp). Commands of the
// shell's own groups pass the gate: a call runs only when the table holds an allowing entry for
// its full command string that admits the request's origin and its window or web view, and no
// denying entry that does. The table is the resolved form of the application's capabilities;
// Mirvolt defines none, so its table is empty and the gate allows nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirvolt::core {

// ---- Manifests: what each command group offers ------------------------------------------------

/// A named permission of a group: the commands it allows and the ones it denies.
struct Permission {
  std::string name;                ///< e.g. "allow-set-theme"
  std::vector<std::string> allow;  ///< command names within the group
  std::vector<std::string> deny;
};

/// A named set of permissions of the same group (or, for the umbrella, of the groups).
struct PermissionSet {
  std::string name;
  std::vector<std::string> permissions;
};

/// One command group's catalogue. The umbrella manifest has no permissions of its own; its
/// default set names the nine groups' default sets ("window:default", ...).
struct PermissionManifest {
  std::string group;  ///< "window", or "core" for the umbrella
  std::vector<Permission> permissions;
  std::vector<PermissionSet> sets;  ///< the first is the group's "default" set

  [[nodiscard]] const Permission* permission(std::string_view name) const;
  [[nodiscard]] const PermissionSet* set(std::string_view name) const;
};

/// The shell's ten manifests: app, event, image, menu, path, resources, tray, webview, window,
/// and the umbrella "core" over them.
std::vector<PermissionManifest> coreManifests();

// ---- The permission table --------------------------------------------------------------------

/// Where a request came from, classed from what the engine reports about the sending document
/// (never from anything the page sends).
struct AppLocalOrigin {
  friend bool operator==(const AppLocalOrigin&, const AppLocalOrigin&) = default;
};
struct RemoteOrigin {
  std::string url;
  friend bool operator==(const RemoteOrigin&, const RemoteOrigin&) = default;
};
using RequestOrigin = std::variant<AppLocalOrigin, RemoteOrigin>;

/// Classes a document address: the app-local origin, or remote with the address itself.
RequestOrigin classifyOrigin(std::string_view documentUrl);

/// The origins an entry admits: the app-local origin, or remote addresses matching a pattern in
/// which "*" stands for any run of characters (e.g. "https://*.example.com/*").
struct AppLocalOnly {
  friend bool operator==(const AppLocalOnly&, const AppLocalOnly&) = default;
};
struct RemotePattern {
  std::string pattern;
  friend bool operator==(const RemotePattern&, const RemotePattern&) = default;
};
using OriginRule = std::variant<AppLocalOnly, RemotePattern>;

/// One resolved grant (or refusal) for one full command string. Window and web-view labels are
/// patterns with "*" as in RemotePattern; the entry admits a request whose window label or
/// web-view label matches one of them.
struct AccessEntry {
  OriginRule origin;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::string> scope;  ///< key into PermissionTable::commandScopes
  friend bool operator==(const AccessEntry&, const AccessEntry&) = default;
};

/// Allow and deny lists of a scope; the values are opaque to the gate.
struct ScopeLists {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

/// The build-time table. Mirvolt's is empty in every component.
struct PermissionTable {
  std::map<std::string, std::vector<AccessEntry>, std::less<>> allowedCommands;
  std::map<std::string, std::vector<AccessEntry>, std::less<>> deniedCommands;
  std::map<std::string, ScopeLists, std::less<>> commandScopes;
  std::map<std::string, ScopeLists, std::less<>> globalScopes;  ///< keyed by group name
  /// When set, application commands (strings without the group marker) pass the gate too.
  bool checkApplicationCommands = false;
};

/// One gate question.
struct GateQuery {
  std::string_view command;  ///< the full command string
  std::string_view windowLabel;
  std::string_view webviewLabel;
  const RequestOrigin& origin;
};

/// The gate: the allowing entries for the query, or none (an empty list) when no entry allows
/// it or any denying entry matches it.
std::vector<AccessEntry> allowingEntries(const PermissionTable& table, const GateQuery& query);

/// Matches text against a pattern in which "*" stands for any run of characters.
bool matchesPattern(std::string_view pattern, std::string_view text);

/// Everything the context carries about permissions.
struct PermissionData {
  std::vector<PermissionManifest> manifests;
  PermissionTable table;
};

}  // namespace mirvolt::core
