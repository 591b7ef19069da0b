// How large the engine lets the web process's script heap grow between full collections.
//
// The engine sizes its script heap's growth against the machine's RAM: while a heap is small
// next to it, the heap may double before the next full collection. On a machine with many
// gigabytes a live dashboard, which allocates for every update and keeps only its latest
// figures, then grows for hours, hundreds of megabytes past what it uses. So the engine is told
// to size the heap as for a machine of kScriptHeapRamBytes, which it takes from the environment
// the web process inherits (JSC_forceRAMSize); a machine with less RAM, or a user who has set
// that variable (0 for the engine's own sizing), keeps the engine's way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirvolt::core {

/// The engine's own variable: the RAM, in bytes, its script heap is sized against; 0 or unset:
/// the machine's.
inline constexpr std::string_view kScriptHeapVariable = "JSC_forceRAMSize";

/// The RAM the script heap is sized against on a larger machine.
inline constexpr std::uint64_t kScriptHeapRamBytes = std::uint64_t{1} << 30;

struct ScriptHeapChoice {
  /// The value to give kScriptHeapVariable before any web process starts; none: leave it.
  std::optional<std::string> value;
  /// Why, for the debug line.
  std::string reason;
};

/// Decides from the variable as the user's environment has it (nullopt when unset) and the
/// machine's RAM in bytes (0 when it cannot be read).
[[nodiscard]] ScriptHeapChoice decideScriptHeap(std::optional<std::string_view> userValue,
                                                std::uint64_t machineRamBytes);

}  // namespace mirvolt::core
