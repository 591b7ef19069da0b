// The shell's page-side scripts, compiled in from src/shell/js.
#pragma once

#include <string_view>

namespace mirvolt::shell::scripts {

/// The command bridge's page-side part (src/shell/js/bridge.js).
extern const std::string_view k_bridge;
/// The bridge's relay (src/shell/js/bridge_relay.js): in its own script world with the key,
/// or in the page world without one.
extern const std::string_view k_bridge_relay;
/// The global API script (src/shell/js/global_api.js).
extern const std::string_view k_global_api;

}  // namespace mirvolt::shell::scripts
