// A path monitor's status as the network's availability the notices take.
#include "core/notices/network_path.hpp"

#include <gtest/gtest.h>

namespace mirvolt::core {
namespace {

TEST(NetworkPath, OnlyASatisfiedPathIsANetwork) {
  struct Case {
    NetworkPathStatus status;
    bool available;
  };
  constexpr Case kCases[] = {
      {NetworkPathStatus::Satisfied, true},
      {NetworkPathStatus::Unsatisfied, false},
      {NetworkPathStatus::Satisfiable, false},
      {NetworkPathStatus::Invalid, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(networkAvailable(c.status), c.available) << static_cast<int>(c.status);
}

}  // namespace
}  // namespace mirvolt::core
