// The bridge's page-side scripts as the backend injects them, with their run-time values filled
// in: the window label into the main-world part, the per-run key into the relay.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

/// The name of the bridge's own script world, for the relay and the native message handler.
inline constexpr std::string_view kScriptWorld = "mirvolt-bridge";
/// The message handler's name (window.webkit.messageHandlers.<name> in that world).
inline constexpr std::string_view kHandlerName = "mirvolt";

}  // namespace mirvolt::core::bridge
