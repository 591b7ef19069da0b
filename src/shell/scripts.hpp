// The shell's page-side scripts, compiled in from src/shell/js.
#pragma once

#include <string_view>

namespace mirvolt::shell::scripts {

/// The command bridge's page-side part (src/shell/js/bridge.js).
extern const std::string_view k_bridge;
/// The bridge's relay in its own script world (src/shell/js/bridge_relay.js).
extern const std::string_view k_bridge_relay;
/// The relay for engines without script worlds, in the page world, with no key
/// (src/shell/js/bridge_relay_page_world.js).
extern const std::string_view k_bridge_relay_page_world;
/// The global API script (src/shell/js/global_api.js).
extern const std::string_view k_global_api;

}  // namespace mirvolt::shell::scripts
