// What the script heap is sized against: the user's own setting first, then the machine.
#include "core/web_view/script_heap.hpp"

#include <gtest/gtest.h>

namespace mirvolt::core {
namespace {

TEST(ScriptHeap, SizedAsForASmallerMachineUnlessTheUserOrTheMachineSaysOtherwise) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  const std::string sized = std::to_string(kScriptHeapRamBytes);
  struct Case {
    std::optional<std::string_view> user;
    std::uint64_t ram;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {std::nullopt, 32 * kGiB, sized},
      {std::nullopt, kScriptHeapRamBytes + 1, sized},
      {std::nullopt, kScriptHeapRamBytes, std::nullopt},  // no larger than the sizing: as it is
      {std::nullopt, kScriptHeapRamBytes / 2, std::nullopt},
      {std::nullopt, 0, sized},  // unknown RAM
      // The user's value, whatever it is, stays: 0 asks for the engine's own sizing.
      {"0", 32 * kGiB, std::nullopt},
      {"4294967296", 32 * kGiB, std::nullopt},
      {"", 32 * kGiB, std::nullopt},
  };
  for (const auto& c : cases) {
    const ScriptHeapChoice choice = decideScriptHeap(c.user, c.ram);
    EXPECT_EQ(choice.value, c.value) << (c.user ? *c.user : "(unset)") << " ram " << c.ram;
    EXPECT_FALSE(choice.reason.empty());
  }
}

}  // namespace
}  // namespace mirvolt::core
