// The start-up trace: which values of its variable turn it on, and the line bench/startup.mjs
// reads back.
#include "core/program/startup_trace.hpp"

#include <gtest/gtest.h>

namespace {

using mirvolt::core::trace::line;
using mirvolt::core::trace::requested;

TEST(StartupTrace, OnlyTheValueOneTurnsItOn) {
  struct Case {
    const char* value;
    bool on;
  };
  const Case cases[] = {
      {nullptr, false}, {"", false},   {"0", false},  {"1", true},   {"true", false},
      {"yes", false},   {" 1", false}, {"1 ", false}, {"10", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(requested(c.value), c.on) << (c.value ? c.value : "(unset)");
}

TEST(StartupTrace, ALineIsOneStepWithItsMonotonicTime) {
  EXPECT_EQ(line(123456789012345, "web-context"), "mirvolt: trace 123456789012345 web-context\n");
}

}  // namespace
