// The web view's own shortcuts, the reload target and the context menu's items.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/menus/view_shortcuts.hpp"
#include "core/web_view/context_menu.hpp"

namespace mirvolt::core {
namespace {

using view::ViewCommand;

// Each row goes through the matcher itself and through the view script's message of the same
// key, the way the product asks.
TEST(ViewShortcuts, DesktopKeys) {
  struct Case {
    view::PageKey key;
    std::optional<ViewCommand> command;
  };
  const std::vector<Case> cases = {
      {{"ArrowLeft", false, true, false}, ViewCommand::Back},
      {{"ArrowRight", false, true, false}, ViewCommand::Forward},
      {{"Home", false, true, false}, ViewCommand::Home},
      {{"F5", false, false, false}, ViewCommand::Reload},
      {{"r", true, false, false}, ViewCommand::Reload},
      // Other modifiers on the same keys are the page's (word moves, selection, text editing).
      {{"ArrowLeft", false, false, false}, std::nullopt},
      {{"ArrowLeft", true, false, false}, std::nullopt},
      {{"ArrowLeft", false, true, true}, std::nullopt},
      {{"Home", false, false, false}, std::nullopt},
      {{"F5", true, false, false}, std::nullopt},
      {{"F5", true, true, false}, std::nullopt},
      {{"F5", false, false, true}, std::nullopt},
      {{"F5", false, true, false}, std::nullopt},
      {{"r", false, false, false}, std::nullopt},
      {{"R", true, false, true}, std::nullopt},
      {{"r", true, true, false}, std::nullopt},
      {{"w", true, false, false}, std::nullopt},
      // Key values are matched as the DOM gives them: it never reports "f5", "arrowleft" or a
      // Ctrl+R as "R" without Shift.
      {{"f5", false, false, false}, std::nullopt},
      {{"arrowleft", false, true, false}, std::nullopt},
      {{"R", true, false, false}, std::nullopt},
      {{"", false, false, false}, std::nullopt},
      {{"Unidentified", false, true, false}, std::nullopt},
      // A modifier pressed alone, its own flag set as the DOM sets it.
      {{"Control", true, false, false}, std::nullopt},
      {{"Alt", false, true, false}, std::nullopt},
      {{"Shift", false, false, true}, std::nullopt},
      {{"Meta", false, false, false, true}, std::nullopt},
      // Meta is never part of a view shortcut, with any key of the table.
      {{"F5", false, false, false, true}, std::nullopt},
      {{"r", true, false, false, true}, std::nullopt},
      {{"ArrowLeft", false, true, false, true}, std::nullopt},
      {{"Home", false, true, false, true}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string row = std::string(c.key.key) + " ctrl=" + std::to_string(c.key.control) +
                            " alt=" + std::to_string(c.key.alt) +
                            " shift=" + std::to_string(c.key.shift) +
                            " meta=" + std::to_string(c.key.meta);
    EXPECT_EQ(view::desktopViewShortcut(c.key), c.command) << row;
    const std::string message =
        nlohmann::json{c.key.key, c.key.control, c.key.alt, c.key.shift, c.key.meta}.dump();
    EXPECT_EQ(view::viewKeyMessageCommand(message), c.command) << message;
  }
}

// Only the script's exact form is a key: anything else asks for nothing.
TEST(ViewShortcuts, MalformedKeyMessagesMeanNoCommand) {
  const std::string longKey(300, 'x');
  // F5's message padded with white space to `size` bytes.
  const auto padded = [](std::size_t size) {
    std::string message = R"(["F5",false,false,false,false])";
    message.resize(size, ' ');
    return message;
  };
  const std::vector<std::string> messages = {
      "",
      "F5",
      R"("F5")",
      "[]",
      R"(["F5"])",
      R"(["F5",false,false,false])",
      R"(["F5",false,false,false,false,false])",
      R"({"key":"F5","ctrl":false,"alt":false,"shift":false,"meta":false})",
      R"(["F5",0,0,0,0])",
      R"(["F5","false",false,false,false])",
      R"(["F5",null,false,false,false])",
      R"([5,false,false,false,false])",
      R"([["F5"],false,false,false,false])",
      R"(["F5",false,false,false,false] trailing)",
      R"(["F5",false,false,false,false)",
      "[\"" + longKey + R"(",false,false,false,false])",
      padded(257),
  };
  for (const std::string& m : messages)
    EXPECT_EQ(view::viewKeyMessageCommand(m), std::nullopt) << m;
  EXPECT_EQ(view::viewKeyMessageCommand(padded(256)), ViewCommand::Reload)
      << "the largest message read";
}

TEST(ViewShortcuts, MouseButtons) {
  EXPECT_EQ(view::mouseButtonCommand(8), ViewCommand::Back);
  EXPECT_EQ(view::mouseButtonCommand(9), ViewCommand::Forward);
  for (unsigned button : {1U, 2U, 3U, 4U, 5U, 6U, 7U, 10U})
    EXPECT_EQ(view::mouseButtonCommand(button), std::nullopt);
}

TEST(ViewShortcuts, MacKeyEquivalents) {
  using M = menu::Modifiers;
  struct Case {
    char key;
    M mods;
    std::optional<ViewCommand> command;
  };
  const std::vector<Case> cases = {
      {'[', M{.command = true}, ViewCommand::Back},
      {']', M{.command = true}, ViewCommand::Forward},
      {'r', M{.command = true}, ViewCommand::Reload},
      {'h', M{.shift = true, .command = true}, ViewCommand::Home},
      {'h', M{.command = true}, std::nullopt},  // Hide, the menu's
      {'[', M{.control = true}, std::nullopt},
      {'r', M{.control = true}, std::nullopt},
      {'r', M{.option = true, .command = true}, std::nullopt},
      {'[', M{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(view::macViewShortcut(c.key, c.mods), c.command) << c.key;
}

// Off the host page no page may hold back the way home or F5's reload of what it shows; on it,
// every view key is the dashboard's first.
TEST(ViewShortcuts, ShellFirstOnlyOffTheHostPage) {
  constexpr auto kHost = TopDocument::HostPage;
  constexpr auto kOther = TopDocument::Other;
  struct Case {
    view::PageKey key;
    TopDocument top;
    std::optional<ViewCommand> command;
  };
  const std::vector<Case> cases = {
      {{"Home", false, true, false}, kOther, ViewCommand::Home},
      {{"F5", false, false, false}, kOther, ViewCommand::Reload},
      // Ctrl+R stays the page's everywhere (a web terminal's reverse search).
      {{"r", true, false, false}, kOther, std::nullopt},
      {{"Home", false, true, false}, kHost, std::nullopt},
      {{"F5", false, false, false}, kHost, std::nullopt},
      {{"r", true, false, false}, kHost, std::nullopt},
      // History stays the page's, on any page.
      {{"ArrowLeft", false, true, false}, kOther, std::nullopt},
      {{"ArrowRight", false, true, false}, kOther, std::nullopt},
      // Keys of no view shortcut, and near misses of one, are the page's.
      {{"Home", false, false, false}, kOther, std::nullopt},
      {{"Home", true, true, false}, kOther, std::nullopt},
      {{"Home", false, true, false, true}, kOther, std::nullopt},
      {{"F5", true, false, false}, kOther, std::nullopt},
      {{"w", true, false, false}, kOther, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view::shellFirstViewShortcut(c.key, c.top), c.command)
        << c.key.key << (c.top == kHost ? " on the host page" : " elsewhere");
}

TEST(ViewShortcuts, ReloadTargetAndTheWayBack) {
  struct Case {
    std::string uri;
    view::ReloadTarget target;
    bool backToDashboard;
  };
  using T = view::ReloadTarget;
  const std::vector<Case> cases = {
      {"mirvolt://localhost/", T::DashboardFrame, false},
      {"mirvolt://localhost/index.html", T::DashboardFrame, false},
      {"mirvolt://localhost/?x=1", T::DashboardFrame, false},
      {"mirvolt://localhost/#top", T::DashboardFrame, false},
      // Any other address of the app-local origin is answered with the host page too.
      {"mirvolt://localhost/other.html", T::DashboardFrame, false},
      {"mirvolt://localhost/index.html.evil", T::DashboardFrame, false},
      {"mirvolt://localhost.evil/", T::TopLevel, true},
      {"https://dashboard.test:48443/?top=1", T::TopLevel, true},
      {"about:blank", T::TopLevel, true},
      {"", T::TopLevel, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view::reloadTarget(c.uri), c.target) << c.uri;
    EXPECT_EQ(context_menu::offerBackToDashboard(c.uri), c.backToDashboard) << c.uri;
  }
}

TEST(ContextMenu, ItemsThatDoNothingAreDropped) {
  using S = context_menu::StockItem;
  const std::vector<S> dropped = {S::OpenLinkInNewWindow,  S::DownloadLinkToDisk,
                                  S::OpenImageInNewWindow, S::DownloadImageToDisk,
                                  S::OpenFrameInNewWindow, S::OpenVideoInNewWindow,
                                  S::OpenAudioInNewWindow, S::DownloadVideoToDisk,
                                  S::DownloadAudioToDisk,  S::InspectElement};
  const std::vector<S> kept = {S::OpenLink,
                               S::CopyLinkToClipboard,
                               S::CopyImageToClipboard,
                               S::CopyImageUrlToClipboard,
                               S::GoBack,
                               S::GoForward,
                               S::Stop,
                               S::Reload,
                               S::Cut,
                               S::Copy,
                               S::Paste,
                               S::SelectAll,
                               S::Spelling,
                               S::MediaControl,
                               S::InputMethods,
                               S::Unicode,
                               S::Other};
  for (S item : dropped) EXPECT_FALSE(context_menu::keepItem(item)) << static_cast<int>(item);
  for (S item : kept) EXPECT_TRUE(context_menu::keepItem(item)) << static_cast<int>(item);
}

// A menu written as text: "-" a separator, any other letter an item.
TEST(ContextMenu, SeparatorsLeftAtTheEndsOrDoubledGo) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"a", "a"},           {"a-b", "a-b"}, {"-a", "a"},        {"a-", "a"},
      {"a--b", "a-b"}, {"--a---b--", "a-b"}, {"---", ""},    {"a-b-c", "a-b-c"}, {"-", ""},
  };
  for (const auto& [menu, expected] : cases) {
    std::vector<bool> separators;
    for (char c : menu) separators.push_back(c == '-');
    const std::vector<bool> kept = context_menu::keptAfterTidying(separators);
    ASSERT_EQ(kept.size(), menu.size()) << menu;
    std::string left;
    for (std::size_t i = 0; i < menu.size(); ++i)
      if (kept[i]) left += menu[i];
    EXPECT_EQ(left, expected) << menu;
  }
}

TEST(ContextMenu, TheViewsOwnReloadAndBackToTheDashboard) {
  using S = context_menu::StockItem;
  constexpr std::string_view kHostPage = "mirvolt://localhost/";
  constexpr std::string_view kElsewhere = "https://elsewhere.test/";
  const struct {
    const char* name;
    std::vector<S> menu;
    std::string_view top;
    context_menu::ViewItems expected;
  } cases[] = {
      {"the host page's menu: Reload replaced in place",
       {S::GoBack, S::Other, S::Reload},
       kHostPage,
       {2, false, false}},
      {"the first Reload only", {S::Reload, S::Reload}, kHostPage, {0, false, false}},
      {"no Reload, nothing to replace",
       {S::Copy, S::Paste},
       kHostPage,
       {std::nullopt, false, false}},
      {"elsewhere: Back to the Dashboard after a separator",
       {S::Copy},
       kElsewhere,
       {std::nullopt, true, true}},
      {"an empty menu gets no separator", {}, kElsewhere, {std::nullopt, true, false}},
      {"no document committed yet counts as elsewhere", {S::Reload}, "", {0, true, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(context_menu::viewItems(c.menu, c.top), c.expected) << c.name;
}

}  // namespace
}  // namespace mirvolt::core
