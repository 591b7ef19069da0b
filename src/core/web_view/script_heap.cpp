/*
 * Checks the user's variable first, then the machine's RAM, before giving a heap value.
 */
#include "core/web_view/script_heap.hpp"

namespace mirvolt::core {

ScriptHeapChoice decideScriptHeap(std::optional<std::string_view> userValue,
                                  std::uint64_t machineRamBytes) {
  if (userValue) return {std::nullopt, std::string(kScriptHeapVariable) + " is set"};
  // Unknown RAM (0) must skip this branch to get the value; exactly 1073741824 bytes still takes
  // it.
  if (machineRamBytes != 0 && machineRamBytes <= kScriptHeapRamBytes)
    return {std::nullopt, "the machine's RAM is no more than the heap is sized for"};
  return {std::to_string(kScriptHeapRamBytes),
          machineRamBytes == 0 ? "the machine's RAM is unknown" : "the machine has more RAM"};
}

}  // namespace mirvolt::core
