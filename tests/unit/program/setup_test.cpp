// The set-up step: windows made in order, the first failure reported and the rest not tried.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/program/setup.hpp"

namespace mirvolt {
namespace {

TEST(Setup, WindowFailureIsReportedAndStopsTheSetUp) {
  core::Config config;
  core::WindowConfig first;
  first.label = "main";
  core::WindowConfig second;
  second.label = "other";
  config.app.windows = {first, second};
  std::vector<std::string> made;
  std::ostringstream err;
  const auto failure = core::runSetup(
      config,
      [&](const core::WindowConfig& w) -> core::Result<void> {
        made.push_back(w.label);
        return core::Error{"could not create the web view"};
      },
      err);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->description, "could not create the web view");
  EXPECT_EQ(made, std::vector<std::string>{"main"});
  EXPECT_EQ(err.str(),
            "mirvolt: fatal error: Failed to setup app: could not create the web view\n");

  std::ostringstream quiet;
  EXPECT_FALSE(core::runSetup(
      config, [](const core::WindowConfig&) { return core::Result<void>{}; }, quiet));
  EXPECT_EQ(quiet.str(), "");
}

}  // namespace
}  // namespace mirvolt
