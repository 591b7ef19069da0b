// The permission gate and the answers pages get: Mirvolt's empty table refuses every group
// command with the refusal text, whatever the origin, and unmarked strings are not found.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/generate_context.hpp"
#include "bridge_test_util.hpp"
#include "core/bridge/command.hpp"
#include "core/bridge/permissions.hpp"

namespace mirvolt {
namespace {

using core::bridge::dispatch;
using core::bridge::Session;
using testing::invokeText;
using testing::kTestKey;
using testing::rejection;

// Written without a page path, unlike the URL in the dispatch tests: the app-local origin does not
// depend on the path.
constexpr std::string_view kHostPage = "mirvolt://localhost/";
// A remote document. Its fragment is part of the URL handed to dispatch and must not affect the
// decision.
constexpr std::string_view kDashboard = "https://dashboard.test:48443/#macos-frame";

// args may be left as {}, which makes it JSON null; the loop turns that into an empty object
// before the call is built.
struct GateCase {
  std::string_view documentUrl;
  std::string_view cmd;
  nlohmann::json args;
  std::string expected;
};

TEST(BridgeGate, MirvoltTableRefusesEveryGroupCommandAndFindsNoApplicationCommand) {
  const core::AppContext ctx = app::generateContext();
  const Session session{kTestKey, &ctx.permissions.table, "main", "main", {"main"}};
  const auto refused = [](std::string_view cmd) {
    return "Command " + std::string(cmd) + " not allowed by ACL";
  };
  const nlohmann::json dark = {{"label", "main"}, {"value", "dark"}};
  const nlohmann::json light = {{"label", "main"}, {"value", "light"}};
  const nlohmann::json main = {{"label", "main"}};
  const GateCase cases[] = {
      // The host page's own call, and the reading command, from either origin.
      {kHostPage, "shell:window|set_theme", dark, refused("shell:window|set_theme")},
      {kHostPage, "shell:window|set_theme", light, refused("shell:window|set_theme")},
      {kDashboard, "shell:window|set_theme", dark, refused("shell:window|set_theme")},
      {kHostPage, "shell:window|theme", main, refused("shell:window|theme")},
      {kDashboard, "shell:window|theme", main, refused("shell:window|theme")},
      // Commands of the groups' default sets are not granted either.
      {kHostPage, "shell:window|title", {}, refused("shell:window|title")},
      {kHostPage, "shell:app|version", {}, refused("shell:app|version")},
      {kDashboard, "shell:event|listen", {}, refused("shell:event|listen")},
      // Lookalikes of the app-local origin are remote.
      {"mirvolt://localhost.evil/", "shell:window|set_theme", dark,
       refused("shell:window|set_theme")},
      {"", "shell:window|theme", main, refused("shell:window|theme")},
      // Unknown groups and commands, and marked strings without a command, are refused alike.
      {kHostPage, "shell:nosuch|thing", {}, refused("shell:nosuch|thing")},
      {kHostPage, "shell:window|nosuch", {}, refused("shell:window|nosuch")},
      {kHostPage, "shell:window", {}, refused("shell:window")},
      {kHostPage, "shell:", {}, refused("shell:")},
      {kHostPage, "shell:window|set_theme|x", dark, refused("shell:window|set_theme|x")},
      // Without the marker: an application command, and Mirvolt registers none.
      {kHostPage, "set_theme", dark, "Command set_theme not found"},
      {kDashboard, "set_theme", dark, "Command set_theme not found"},
      {kHostPage, "Shell:window|set_theme", dark, "Command Shell:window|set_theme not found"},
      {kHostPage, "window|set_theme", dark, "Command window|set_theme not found"},
      {kHostPage, " shell:window|theme", main, "Command  shell:window|theme not found"},
      // The internal channel-data fetch is never refused by the gate; no channel exists.
      {kHostPage, core::bridge::kChannelFetchCommand, {{"id", 1}}, "channel not found"},
      {kDashboard, core::bridge::kChannelFetchCommand, {{"id", 1}}, "channel not found"},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " from " + std::string(c.documentUrl));
    const nlohmann::json args = c.args.is_null() ? nlohmann::json::object() : c.args;
    const auto outcome = dispatch(session, invokeText(c.cmd, args, 41), c.documentUrl);
    ASSERT_TRUE(std::holds_alternative<core::bridge::Reply>(outcome));
    EXPECT_EQ(rejection(outcome), c.expected);
    EXPECT_EQ(nlohmann::json::parse(std::get<core::bridge::Reply>(outcome).json).at("id"), 41);
  }
}

TEST(BridgeGate, MirvoltPermissionTableIsEmpty) {
  const core::AppContext ctx = app::generateContext();
  const core::PermissionTable& t = ctx.permissions.table;
  EXPECT_TRUE(t.allowedCommands.empty());
  EXPECT_TRUE(t.deniedCommands.empty());
  EXPECT_TRUE(t.commandScopes.empty());
  EXPECT_TRUE(t.globalScopes.empty());
  EXPECT_FALSE(t.checkApplicationCommands);
}

TEST(BridgeGate, ManifestsOfTheNineGroupsAndTheUmbrella) {
  const auto manifests = core::coreManifests();
  std::vector<std::string> groups;
  for (const auto& m : manifests) groups.push_back(m.group);
  EXPECT_EQ(groups, (std::vector<std::string>{"app", "event", "image", "menu", "path", "resources",
                                              "tray", "webview", "window", "core"}));
  const auto& window = *std::find_if(manifests.begin(), manifests.end(),
                                     [](const auto& m) { return m.group == "window"; });
  ASSERT_NE(window.permission("allow-set-theme"), nullptr);
  EXPECT_EQ(window.permission("allow-set-theme")->allow, std::vector<std::string>{"set_theme"});
  ASSERT_NE(window.permission("allow-theme"), nullptr);
  const auto* def = window.set("default");
  ASSERT_NE(def, nullptr);
  const auto has = [&](std::string_view p) {
    return std::find(def->permissions.begin(), def->permissions.end(), p) != def->permissions.end();
  };
  EXPECT_TRUE(has("allow-theme"));
  EXPECT_FALSE(has("allow-set-theme")) << "the window group's default set leaves out set-theme";

  const auto& umbrella = manifests.back();
  EXPECT_TRUE(umbrella.permissions.empty());
  ASSERT_NE(umbrella.set("default"), nullptr);
  EXPECT_EQ(umbrella.set("default")->permissions,
            (std::vector<std::string>{"app:default", "event:default", "image:default",
                                      "menu:default", "path:default", "resources:default",
                                      "tray:default", "webview:default", "window:default"}));
  // Every permission a default set names exists in its group.
  for (const auto& m : manifests) {
    if (m.group == "core") continue;
    for (const auto& p : m.set("default")->permissions)
      EXPECT_NE(m.permission(p), nullptr) << m.group << ":" << p;
  }
}

// The gate's matching, on a table built here: origin rules, window and web-view labels, and
// denials that win over grants.
TEST(BridgeGate, EntriesAdmitByOriginAndLabelAndDenialsWin) {
  core::PermissionTable table;
  const core::AccessEntry appMain{core::AppLocalOnly{}, {"main"}, {}, std::nullopt};
  const core::AccessEntry remoteAny{
      core::RemotePattern{"https://*.example.com/*"}, {"*"}, {}, std::nullopt};
  const core::AccessEntry webviewOnly{core::AppLocalOnly{}, {}, {"side"}, std::string("s1")};
  table.allowedCommands["shell:window|theme"] = {appMain, remoteAny, webviewOnly};
  table.allowedCommands["shell:window|title"] = {appMain};
  table.deniedCommands["shell:window|title"] = {{core::AppLocalOnly{}, {"ma*"}, {}, std::nullopt}};

  const core::RequestOrigin app = core::AppLocalOrigin{};
  const core::RequestOrigin dash = core::RemoteOrigin{"https://dash.example.com/page"};
  const core::RequestOrigin other = core::RemoteOrigin{"https://example.org/"};
  const core::RequestOrigin lookalike = core::RemoteOrigin{"https://dash.example.com.evil/x"};
  struct Row {
    std::string_view cmd, window, webview;
    const core::RequestOrigin& origin;
    std::vector<core::AccessEntry> expected;
  };
  const Row rows[] = {
      {"shell:window|theme", "main", "main", app, {appMain}},
      {"shell:window|theme", "other", "other", app, {}},
      {"shell:window|theme", "other", "side", app, {webviewOnly}},
      {"shell:window|theme", "main", "main", dash, {remoteAny}},
      {"shell:window|theme", "main", "main", other, {}},
      {"shell:window|theme", "main", "main", lookalike, {}},
      {"shell:window|title", "main", "main", app, {}},  // denied
      {"shell:window|set_theme", "main", "main", app, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.cmd) + " " + std::string(r.window) + "/" + std::string(r.webview));
    EXPECT_EQ(core::allowingEntries(table, {r.cmd, r.window, r.webview, r.origin}), r.expected);
  }
}

TEST(BridgeGate, PatternsAndOriginClasses) {
  struct Row {
    std::string_view pattern, text;
    bool match;
  };
  const Row rows[] = {
      {"main", "main", true},
      {"main", "mainx", false},
      {"*", "", true},
      {"a*c", "abbbc", true},
      {"a*c", "abcd", false},
      {"*.x.com/*", "a.x.com/", true},
      {"*.x.com/*", "x.com/", false},
      {"a**b", "ab", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(core::matchesPattern(r.pattern, r.text), r.match) << r.pattern << " ~ " << r.text;
  // A long hostile pattern stays fast (linear backtracking).
  EXPECT_FALSE(core::matchesPattern(std::string(200, '*') + "b", std::string(100000, 'a')));

  EXPECT_EQ(core::classifyOrigin("mirvolt://localhost/"),
            core::RequestOrigin{core::AppLocalOrigin{}});
  EXPECT_EQ(core::classifyOrigin("mirvolt://localhost"),
            core::RequestOrigin{core::AppLocalOrigin{}});
  EXPECT_EQ(core::classifyOrigin("mirvolt://localhost:1/"),
            core::RequestOrigin{core::RemoteOrigin{"mirvolt://localhost:1/"}});
  EXPECT_EQ(core::classifyOrigin("https://localhost/"),
            core::RequestOrigin{core::RemoteOrigin{"https://localhost/"}});
}

TEST(BridgeGate, CommandStringsTakenApart) {
  using core::bridge::parseCommandName;
  const auto n = parseCommandName("shell:window|set_theme");
  EXPECT_TRUE(n.marked);
  EXPECT_EQ(n.group, "window");
  EXPECT_EQ(n.name, "set_theme");
  EXPECT_EQ(core::bridge::groupCommand("window", "set_theme"), "shell:window|set_theme");
  EXPECT_FALSE(parseCommandName("window|set_theme").marked);
  const auto noBar = parseCommandName("shell:window");
  EXPECT_TRUE(noBar.marked);
  EXPECT_EQ(noBar.group, "window");
  EXPECT_EQ(noBar.name, "");
}

}  // namespace
}  // namespace mirvolt
