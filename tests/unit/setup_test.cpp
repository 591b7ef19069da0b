// The set-up step: windows made in order, the first failure reported and the rest not tried.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/setup.hpp"

namespace mirvolt {
namespace {

// Passes runSetup() a window maker that fails at once and checks what comes back, what is written
// to the stream and which windows were tried; a second run with a maker that succeeds must return
// no failure and write nothing.
TEST(Setup, WindowFailureIsReportedAndStopsTheSetUp) {
  shell::Config config;
  shell::WindowConfig first;
  first.label = "main";
  shell::WindowConfig second;
  second.label = "other";
  config.app.windows = {first, second};
  std::vector<std::string> made;
  std::ostringstream err;
  const auto failure = shell::runSetup(
      config,
      [&](const shell::WindowConfig& w) -> shell::Result<void> {
        made.push_back(w.label);
        return shell::Error{"could not create the web view"};
      },
      err);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->description, "could not create the web view");
  // Two windows are configured, so a single label shows that the work ended at the first failure.
  EXPECT_EQ(made, std::vector<std::string>{"main"});
  EXPECT_EQ(err.str(),
            "mirvolt: fatal error: Failed to setup app: could not create the web view\n");

  std::ostringstream quiet;
  EXPECT_FALSE(shell::runSetup(
      config, [](const shell::WindowConfig&) { return shell::Result<void>{}; }, quiet));
  EXPECT_EQ(quiet.str(), "");
}

}  // namespace
}  // namespace mirvolt
