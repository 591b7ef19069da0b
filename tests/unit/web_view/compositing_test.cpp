// Compositing: software GL is never paid for unless asked; a GPU keeps the engine's default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/web_view/compositing.hpp"

namespace mirvolt::core {
namespace {

// Runs decideCompositing over a table of override words and machine facts, and checks the choice,
// the reason and whether a warning comes with it. A recognised override settles the matter; an
// empty, "auto" or unknown one leaves it to the graphics facts. Among those, a request for
// software rendering outweighs a real render node.
TEST(Compositing, DecidedByOverrideThenMachine) {
  // The facts are, in order, the render nodes' drivers, Mesa's software flag, the chosen gallium
  // driver and whether the machine runs macOS.
  const GraphicsFacts gpu{{"i915"}, "", "", false};
  const GraphicsFacts none{{}, "", "", false};
  struct Case {
    std::string what;
    std::string override;
    GraphicsFacts facts;
    Compositing want;
    bool warns;
  };
  // The last two rows show that an unknown word is ignored rather than guessed at: "nevr" ends in
  // Never only because there is no GPU, and "Never" with a GPU ends in EngineDefault.
  const std::vector<Case> cases = {
      {"GPU render node", "", gpu, Compositing::EngineDefault, false},
      {"no render node at all", "", none, Compositing::Never, false},
      {"auto is the same as unset", "auto", none, Compositing::Never, false},
      {"one real GPU beside a virtual one",
       "",
       {{"vgem", "amdgpu"}, "", "", false},
       Compositing::EngineDefault,
       false},
      {"only a virtual render node", "", {{"vgem"}, "", "", false}, Compositing::Never, false},
      {"render node with unknown driver counts as a GPU",
       "",
       {{""}, "", "", false},
       Compositing::EngineDefault,
       false},
      {"Mesa forced to software", "", {{"i915"}, "1", "", false}, Compositing::Never, false},
      {"Mesa's flag set to true", "", {{"i915"}, "true", "", false}, Compositing::Never, false},
      {"Mesa's flag off", "", {{"i915"}, "0", "", false}, Compositing::EngineDefault, false},
      {"Mesa's flag false", "", {{"i915"}, "false", "", false}, Compositing::EngineDefault, false},
      {"llvmpipe chosen", "", {{"i915"}, "", "llvmpipe", false}, Compositing::Never, false},
      {"softpipe chosen", "", {{"i915"}, "", "softpipe", false}, Compositing::Never, false},
      {"swr chosen", "", {{"i915"}, "", "swr", false}, Compositing::Never, false},
      {"a hardware gallium driver",
       "",
       {{"amdgpu"}, "", "radeonsi", false},
       Compositing::EngineDefault,
       false},
      {"macOS has a GPU even without render nodes",
       "",
       {{}, "", "", true},
       Compositing::EngineDefault,
       false},
      // The user's word beats what the machine looks like, both ways.
      {"always on a machine without GPU", "always", none, Compositing::Always, false},
      {"never on a machine with a GPU", "never", gpu, Compositing::Never, false},
      {"never on macOS", "never", {{}, "", "", true}, Compositing::Never, false},
      // A value not understood warns once and decides as if unset.
      {"misspelt override", "nevr", none, Compositing::Never, true},
      {"case matters", "Never", gpu, Compositing::EngineDefault, true},
  };
  for (const Case& c : cases) {
    const CompositingChoice choice = decideCompositing(c.override, c.facts);
    EXPECT_EQ(choice.compositing, c.want) << c.what;
    // A reason is due for every choice, while a warning must be present exactly where the row says
    // so.
    EXPECT_FALSE(choice.reason.empty()) << c.what;
    EXPECT_EQ(!choice.warning.empty(), c.warns) << c.what;
  }
}

TEST(Compositing, WarningNamesTheVariableAndTheWords) {
  // The facts are left at their defaults because the warning depends on the word alone. The whole
  // text is compared, so any rewording has to be made here too.
  const CompositingChoice choice = decideCompositing("off", {});
  EXPECT_EQ(choice.warning,
            "mirvolt: MIRVOLT_HARDWARE_ACCELERATION must be auto, always or never; deciding by "
            "the machine");
}

}  // namespace
}  // namespace mirvolt::core
