// The shell's page-side scripts, compiled in from src/shell/js.
#pragma once

#include <string_view>

namespace mirvolt::shell::scripts {

/// The command bridge's page-side part (src/shell/js/bridge.js).
extern const std::string_view kBridge;
/// The bridge's relay (src/shell/js/bridge_relay.js): in its own script world with the key,
/// or in the page world without one.
extern const std::string_view kBridgeRelay;
/// The global API script (src/shell/js/global_api.js).
extern const std::string_view kGlobalApi;
/// The shell's script in the host page's own world: the frame's keyboard focus
/// (src/shell/js/view_host.js); "@APP_ORIGIN@" stands for the app-local origin.
extern const std::string_view kViewHost;
/// The shell's script in every document's own world: the view shortcuts, acted on once the page
/// has left the key alone, and the dashboard frame's reload (src/shell/js/view_keys.js);
/// "@APP_ORIGIN@" stands for the app-local origin, "@SHORTCUTS@" for the shortcuts' table.
extern const std::string_view kViewKeys;

}  // namespace mirvolt::shell::scripts
