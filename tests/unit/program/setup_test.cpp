// The set-up step: windows made in order, the first failure reported and the rest not tried.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/program/setup.hpp"

namespace mirvolt {
namespace {

TEST(Setup, WindowsAreMadeInOrderUntilOneFails) {
  struct Window {
    const char* label;
    bool create = true;  // false: made later by the app, not at start-up
    // Set on the "later" window too, so that trying to make it would show up as a failure as well
    // as an extra label.
    bool fails = false;
  };
  struct Case {
    const char* name;
    std::vector<Window> windows;
    // Labels handed to the creator, in order, including the one that failed.
    std::vector<std::string> made;
    std::optional<std::string> failure;  // the window that failed, by label
  };
  const std::vector<Case> cases{
      {"the first fails: the second is not tried",
       {{"main", true, true}, {"other", true, true}},
       {"main"},
       "main"},
      {"the second fails: the first was made",
       {{"main"}, {"other", true, true}, {"third"}},
       {"main", "other"},
       "other"},
      {"all are made", {{"main"}, {"other"}}, {"main", "other"}, std::nullopt},
      {"a window made later is not made now",
       {{"main"}, {"later", false, true}, {"other"}},
       {"main", "other"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Config config;
    for (const Window& w : c.windows) {
      core::WindowConfig window;
      window.label = w.label;
      window.create = w.create;
      config.app.windows.push_back(window);
    }
    std::vector<std::string> made;
    std::ostringstream err;
    const auto failure = core::runSetup(
        config,
        [&](const core::WindowConfig& w) -> core::Result<void> {
          // Recorded before the failure is decided, so a failing window still counts as tried.
          made.push_back(w.label);
          // The configuration carries no fails flag, so the table row is found again by label;
          // labels within a case must therefore differ.
          for (const Window& each : c.windows)
            if (w.label == each.label && each.fails)
              return core::Error{"could not create the web view " + w.label};
          return {};
        },
        err);
    EXPECT_EQ(made, c.made);
    // Must hold before going on, as both the failure and the expected label are read below.
    ASSERT_EQ(failure.has_value(), c.failure.has_value());
    if (!failure) {
      EXPECT_EQ(err.str(), "");
      continue;
    }
    EXPECT_EQ(failure->description, "could not create the web view " + *c.failure);
    EXPECT_EQ(err.str(),
              "mirvolt: fatal error: Failed to setup app: could not create the web view " +
                  *c.failure + "\n");
  }
}

}  // namespace
}  // namespace mirvolt
