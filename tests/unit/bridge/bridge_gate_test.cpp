// The answers pages get to their calls: Mirvolt grants nothing, so every group command is refused
// with the refusal text, whatever the origin, and unmarked strings are not found.
#include <gtest/gtest.h>

#include "bridge_test_util.hpp"
#include "core/bridge/command.hpp"
#include "core/text/app_origin.hpp"

namespace mirvolt {
namespace {

using core::bridge::dispatch;
using core::bridge::Session;
using testing::invokeText;
using testing::kTestKey;
using testing::rejection;

constexpr std::string_view kHostPage = "mirvolt://localhost/";
constexpr std::string_view kDashboard = "https://dashboard.test:48443/#macos-frame";

struct GateCase {
  std::string_view documentUrl;
  std::string_view cmd;
  nlohmann::json args;
  std::string expected;
};

TEST(BridgeGate, EveryGroupCommandIsRefusedAndNoApplicationCommandIsFound) {
  const Session session{kTestKey};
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
      // Commands a shell's groups would offer are not granted either.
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
      // The internal channel-data fetch is a lookup, not refused; no channel exists.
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

// The one origin check left in the bridge: a console line is written only for a document on the
// app-local origin, and lookalikes of that origin are other origins.
TEST(BridgeGate, AppLocalOriginIsTheOriginItselfAndNothingLikeIt) {
  const struct {
    std::string_view url;
    bool appLocal;
  } cases[] = {
      {"mirvolt://localhost/", true},    {"mirvolt://localhost", true},
      {"mirvolt://localhost?x", true},   {"mirvolt://localhost#x", true},
      {"mirvolt://localhost:1/", false}, {"mirvolt://localhost.evil/", false},
      {"https://localhost/", false},     {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(core::isAppLocalUrl(c.url), c.appLocal) << c.url;
}

// The first "|" after the marker separates the group from the command.
TEST(BridgeGate, CommandStringsTakenApart) {
  const struct {
    std::string_view command;
    bool marked;
    std::string_view group, name;
  } cases[] = {
      {"shell:window|set_theme", true, "window", "set_theme"},
      {"window|set_theme", false, "", ""},
      {"shell:window", true, "window", ""},
      {"shell:window|set_theme|x", true, "window", "set_theme|x"},
      {"shell:|x", true, "", "x"},
  };
  for (const auto& c : cases) {
    const auto n = core::bridge::parseCommandName(c.command);
    EXPECT_EQ(n.marked, c.marked) << c.command;
    EXPECT_EQ(n.group, c.group) << c.command;
    EXPECT_EQ(n.name, c.name) << c.command;
  }
}

}  // namespace
}  // namespace mirvolt
