// The web view's own shortcuts, the reload target and the context menu's items.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/menus/view_shortcuts.hpp"
#include "core/web_view/context_menu.hpp"

namespace mirvolt::core {
namespace {

using view::ViewCommand;

// Checks the small decision functions behind the web view's commands, table by table. Keys and
// mouse buttons map to an optional ViewCommand, where nullopt means that the view claims nothing.
// An address decides both what a reload acts on and whether the menu offers the way back to the
// dashboard. The context menu is filtered in two independent steps: keepItem judges one item by
// its kind, and keptAfterTidying looks only at where the separators stand.
TEST(ViewShortcuts, DesktopKeys) {
  struct Case {
    view::PageKey key;
    std::optional<ViewCommand> command;
  };
  // Modifiers must match exactly, so one too many is refused like one too few: "r" with control
  // reloads, but "r" with control and alt, or "R" with control and shift, gives nullopt.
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
      {{"r", false, false, false}, std::nullopt},
      {{"R", true, false, true}, std::nullopt},
      {{"r", true, true, false}, std::nullopt},
      {{"w", true, false, false}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view::desktopViewShortcut(c.key), c.command)
        << c.key.key << " ctrl=" << c.key.control << " alt=" << c.key.alt
        << " shift=" << c.key.shift;
}

TEST(ViewShortcuts, MouseButtons) {
  EXPECT_EQ(view::mouseButtonCommand(8), ViewCommand::Back);
  EXPECT_EQ(view::mouseButtonCommand(9), ViewCommand::Forward);
  // 7 and 10 are the neighbours of the two accepted buttons, so a range check that is too wide
  // fails here.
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
  // Control does not stand in for command here, and an added option key turns a match into
  // nullopt. Home needs shift and command together, and its key is still given as a lower-case
  // 'h'.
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
    // The two answers must agree for each address: the way back is offered exactly where the
    // reload target is TopLevel.
    EXPECT_EQ(context_menu::offerBackToDashboard(c.uri), c.backToDashboard) << c.uri;
  }
}

TEST(ContextMenu, ItemsThatDoNothingAreDropped) {
  using S = context_menu::StockItem;
  // Opening in a new window, downloading to disk and inspecting are refused for each kind of
  // target listed; the plain OpenLink and the copy items below are kept.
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
  // Separators at either end go, and a run between items shrinks to one: "--a---b--" keeps one of
  // the three in the middle and gives "a-b". Which of the three survives is left open, since the
  // resulting text is the same.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"a", "a"},           {"a-b", "a-b"}, {"-a", "a"},        {"a-", "a"},
      {"a--b", "a-b"}, {"--a---b--", "a-b"}, {"---", ""},    {"a-b-c", "a-b-c"}, {"-", ""},
  };
  for (const auto& [menu, expected] : cases) {
    // The function sees only these flags, one per menu entry in menu order, and answers with a
    // flag for each position.
    std::vector<bool> separators;
    for (char c : menu) separators.push_back(c == '-');
    const std::vector<bool> kept = context_menu::keptAfterTidying(separators);
    // Must stop the test on a mismatch: the loop below indexes kept by menu position and would
    // read past the end of a shorter answer.
    ASSERT_EQ(kept.size(), menu.size()) << menu;
    std::string left;
    for (std::size_t i = 0; i < menu.size(); ++i)
      if (kept[i]) left += menu[i];
    EXPECT_EQ(left, expected) << menu;
  }
}

}  // namespace
}  // namespace mirvolt::core
