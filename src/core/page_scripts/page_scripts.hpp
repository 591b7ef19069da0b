// The page-side scripts as the backend injects them, with their run-time values filled in: the
// window label into the bridge's main-world part, the per-run key into the relay, the app-local
// origin into the view scripts. The names they share with native code were filled in at build
// time (protocol.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/storage/local_storage.hpp"

namespace mirvolt::core::bridge {

/// The main-world bridge (src/core/page_scripts/js/bridge.js) publishing `windowLabel`.
std::string mainWorldScript(std::string_view windowLabel);

/// The relay (src/core/page_scripts/js/bridge_relay.js) carrying `key`.
std::string relayScript(std::string_view key);

/// The relay for engines without script worlds (src/core/page_scripts/js/bridge_relay.js with no
/// key): it runs in the page world of the top-level document and posts tagged requests.
std::string pageWorldRelayScript();
/// The function the native side calls in the top-level document to answer that relay's
/// message `tag` with `replyText` (a reply text, or nothing for a dropped request), as a
/// script: the arguments are JSON string literals with every character past ASCII escaped.
std::string pageWorldAnswerScript(std::string_view tag,
                                  const std::optional<std::string>& replyText);

}  // namespace mirvolt::core::bridge

namespace mirvolt::core::scripts {

/// A view script (kViewHost, kViewKeys, kFrameFocus, kFocusRequests) with the app-local origin
/// filled in.
std::string viewScript(std::string_view script);

/// The storage script for the dashboard at `dashboardOrigin`, restoring `restore` into a
/// document that starts with empty storage (nothing: it restores nothing).
std::string localStorageScript(std::string_view dashboardOrigin,
                               const std::optional<storage::StorageMap>& restore);

/// The host page's ask for the frame's last map, for the dashboard at `dashboardOrigin`.
std::string finalMapScript(std::string_view dashboardOrigin);

}  // namespace mirvolt::core::scripts
