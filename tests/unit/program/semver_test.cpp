// Version texts as the package facts carry them: what parses and what is refused.
#include <gtest/gtest.h>

#include "core/program/semver.hpp"

namespace mirvolt {
namespace {

// Runs version texts through SemVer::parse, checks which are accepted, and prints one parsed
// version back to its text.
TEST(SemVer, ParsesAndRejects) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Leading zeros are refused in the three numbers and in a numeric pre-release part (1.0.0-01)
  // but allowed after the plus sign (1.0.0+001). The last text has a number too large for 64 bits.
  const Case cases[] = {{"1.0.0", true},
                        {"0.0.0", true},
                        {"10.20.30-rc.1", true},
                        {"1.0.0+x", true},
                        {"1.0.0-rc-1", true},
                        {"1.0.0+001", true},
                        {"01.0.0", false},
                        {"1.01.0", false},
                        {"1.0", false},
                        {"1.0.0.0", false},
                        {"v1.0.0", false},
                        {"1.0.0-", false},
                        {"1.0.0-01", false},
                        {"", false},
                        {"1..0", false},
                        {"1.0.0 ", false},
                        {"99999999999999999999.0.0", false}};
  for (const Case& c : cases) EXPECT_EQ(core::SemVer::parse(c.text).ok(), c.ok) << c.text;
  EXPECT_EQ(core::SemVer::parse("1.2.3-a.b+c").value().str(), "1.2.3-a.b+c");
}

}  // namespace
}  // namespace mirvolt
