// Which new-window requests open a window of Mirvolt's own, in builds with and without the
// option, and when a blank one waits for its address.
#include "core/web_view/new_windows.hpp"

#include <gtest/gtest.h>

namespace mirvolt::core {
namespace {

constexpr std::string_view kOrigin = "https://dashboard.test:48443";

TEST(NewWindows, WhichRequestsOpenAWindow) {
  using enum NewWindowAnswer;
  struct Case {
    const char* url;
    bool gesture;
    bool option;
    std::size_t open;
    NewWindowAnswer expected;
  };
  const Case cases[] = {
      // The user's click, the option on.
      {"https://dashboard.test:48443/notebooks/a.ipynb", true, true, 1, Open},
      {"https://DASHBOARD.test:48443/tree", true, true, 1, Open},
      {"https://dashboard.test:48443", true, true, 3, Open},
      {"https://dashboard.test/", true, true, 1, Notice},  // another port, another origin
      {"http://dashboard.test:48443/", true, true, 1, Notice},
      {"https://elsewhere.test/report", true, true, 1, Notice},
      {"https://dashboard.test:48443.evil.test/", true, true, 1, Notice},
      {"mirvolt://localhost/", true, true, 1, Notice},
      {"javascript:alert(1)", true, true, 1, Notice},
      {"data:text/html,hi", true, true, 1, Notice},
      {"", true, true, 1, AwaitAddress},
      {"about:blank", true, true, 1, AwaitAddress},
      // Full: a click cannot add one more.
      {"https://dashboard.test:48443/tree", true, true, kMostWindows - 1, Open},
      {"https://dashboard.test:48443/tree", true, true, kMostWindows, Notice},
      {"", true, true, kMostWindows, Notice},
      // The option off: every address gets the notice, a blank one once it has its address.
      {"https://dashboard.test:48443/notebooks/a.ipynb", true, false, 1, Notice},
      {"https://elsewhere.test/report", true, false, 1, Notice},
      {"", true, false, 1, AwaitAddress},
      {"about:blank", true, false, 1, AwaitAddress},
      // A script alone: nothing, whatever it asks for and however the build is made.
      {"https://dashboard.test:48443/tree", false, true, 1, Drop},
      {"", false, true, 1, Drop},
      {"https://elsewhere.test/", false, false, 1, Drop},
      {"", false, false, 1, Drop},
  };
  for (const auto& c : cases) {
    const NewWindowRules rules{
        .dashboardWindows = c.option, .dashboardOrigin = kOrigin, .windowsOpen = c.open};
    EXPECT_EQ(decideNewWindow({c.url, c.gesture}, rules), c.expected)
        << c.url << " gesture " << c.gesture << " option " << c.option << " open " << c.open;
  }
}

// A held blank window's first address: the click that opened it counts, and the held window is
// one of the open ones already, so the last room left is its own.
TEST(NewWindows, AHeldWindowsAddressIsDecidedAsTheClickThatOpenedIt) {
  using enum NewWindowAnswer;
  struct Case {
    const char* url;
    bool option;
    std::size_t open;  // the held window included
    NewWindowAnswer expected;
  };
  const Case cases[] = {
      {"https://dashboard.test:48443/terminals/1", true, 2, Open},
      {"https://dashboard.test:48443/terminals/1", true, kMostWindows, Open},
      {"https://dashboard.test:48443/terminals/1", true, kMostWindows + 1, Notice},
      {"https://dashboard.test:48443/terminals/1", false, 2, Notice},
      {"https://elsewhere.test/", true, 2, Notice},
      {"about:blank", true, 2, AwaitAddress},
      {"about:blank", true, kMostWindows, AwaitAddress},
      {"about:blank", true, kMostWindows + 1, Notice},
      {"https://dashboard.test:48443/", true, 0, Open},  // a count that missed it stays at zero
  };
  for (const auto& c : cases) {
    const NewWindowRules rules{
        .dashboardWindows = c.option, .dashboardOrigin = kOrigin, .windowsOpen = c.open};
    EXPECT_EQ(decideAwaitedAddress(c.url, rules), c.expected)
        << c.url << " option " << c.option << " open " << c.open;
  }
}

// WKWebView names no gesture for window.open; its popup blocker is what tells.
TEST(NewWindows, TheUsersRequestAsWKWebViewTellsIt) {
  EXPECT_TRUE(newWindowByUser(true, false));
  EXPECT_TRUE(newWindowByUser(true, true));
  EXPECT_TRUE(newWindowByUser(false, false)) << "through the engine's popup blocker";
  EXPECT_FALSE(newWindowByUser(false, true)) << "a script, with the blocker off";
}

TEST(NewWindows, BlankAddressesAreTheOnesWithNoAddressYet) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"about:blank", true},
      {"ABOUT:BLANK", true},
      {"about:blank#top", true},
      {"about:blank?x", true},
      {"about:srcdoc", false},
      {"about:blankx", false},
      {"https://dashboard.test:48443/", false},
      {"#", true},
  };
  for (const auto& [url, blank] : cases) EXPECT_EQ(isBlankAddress(url), blank) << url;
}

}  // namespace
}  // namespace mirvolt::core
