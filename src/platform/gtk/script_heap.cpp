// Measures physical memory, has the core choose a heap setting from that and the user's own value,
// exports a chosen value, and keeps the choice for a later trace.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/script_heap.hpp"

#include <glib.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/web_view/script_heap.hpp"

namespace mirvolt::gtk {
namespace {

core::ScriptHeapChoice made;

}  // namespace

void sizeScriptHeap() {
  const std::string name(core::kScriptHeapVariable);
  const char* user = g_getenv(name.c_str());
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure, which becomes 0 here. Widening before multiplying keeps large
  // products intact where long has 32 bits: 2097152 pages of 4096 bytes make 8589934592.
  const std::uint64_t ram = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                            static_cast<std::uint64_t>(pageSize)
                                                      : 0;
  core::ScriptHeapChoice choice =
      core::decideScriptHeap(user ? std::optional<std::string_view>(user) : std::nullopt, ram);
  // TRUE overwrites a value already in the environment; without a choice, the variable stays
  // untouched.
  if (choice.value) g_setenv(name.c_str(), choice.value->c_str(), TRUE);
  made = std::move(choice);
}

void traceScriptHeap() {
  if (made.value)
    g_debug("script heap: sized for %s bytes of RAM (%s)", made.value->c_str(),
            made.reason.c_str());
  else
    g_debug("script heap: the engine's own sizing (%s)", made.reason.c_str());
}

}  // namespace mirvolt::gtk
