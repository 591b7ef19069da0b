// The names the host page, the dashboard, the shell's page-side scripts and native code must
// agree on, each written once. The build reads this file: every `@kName@` in the host page
// (web/) and in the page-side scripts (page_scripts/js/) is replaced by the value of the
// constant of that name, and the build's dist folder gets the same table as protocol.json for
// the tests. So every constant here is one line of the form
//   inline constexpr std::string_view kName = "value";
// (the value without quotes, backslashes or semicolons), and a placeholder that names no
// constant here fails the build.
#pragma once

#include <string_view>

namespace mirvolt::core::protocol {

// --- the host page and the dashboard --------------------------------------------------------
// The dashboard sees these; they stay byte for byte as they are.

/// The id of the host page's frame that shows the dashboard.
inline constexpr std::string_view kFrameId = "mirvolt-frame";
/// The fragment of the frame's address: the dashboard's sign that it is framed by Mirvolt.
inline constexpr std::string_view kFrameFragment = "#macos-frame";
/// The `type` of the host page's message asking the dashboard for its theme.
inline constexpr std::string_view kRequestThemeType = "request-theme";
/// The `type` of the dashboard's message that reports its theme ({type, theme}).
inline constexpr std::string_view kThemeChangeType = "theme-change";

// --- the host page's console lines ----------------------------------------------------------
// Written to standard output; the readiness check reads the first two.

/// Logged on each load of the dashboard frame.
inline constexpr std::string_view kFrameLoadedLine = "Mirvolt dashboard loaded";
/// Logged, with the theme after a space, when the dashboard reported a theme.
inline constexpr std::string_view kThemeUpdatedLine = "Theme updated from website:";
/// Logged, with the refusal after a space, when the window's theme could not be set.
inline constexpr std::string_view kThemeRefusedLine = "Could not update window theme:";
/// Logged when the frame's document cannot be reached to ask for its theme.
inline constexpr std::string_view kFrameUnreachableLine =
    "Cannot access iframe content (cross-origin), waiting for theme message";

// --- the shell's view scripts (view_keys.js, view_host.js, reload_frame.js) ----------------

/// The script world of the view scripts.
inline constexpr std::string_view kViewWorld = "mirvolt-view";
/// The field of a message between two copies of the view script ({mirvoltShell: request}).
inline constexpr std::string_view kShellMessageField = "mirvoltShell";
/// The host page's request that the dashboard frame reload itself at its current address.
inline constexpr std::string_view kReloadFrameRequest = "reload-frame";
/// The native message handler (with replies, in the view world only) that a view script asks
/// about a key press the page left alone. The message is the JSON text
/// [key, ctrl, alt, shift, meta] (the DOM key value and the four modifier flags); the answer
/// is the view command's name (one of the four below) or null.
inline constexpr std::string_view kViewKeyHandler = "mirvoltViewKey";
/// The view commands' names in that answer.
inline constexpr std::string_view kBackCommand = "back";
inline constexpr std::string_view kForwardCommand = "forward";
inline constexpr std::string_view kReloadCommand = "reload";
inline constexpr std::string_view kHomeCommand = "home";

// --- the dashboard frame's focus (focus_requests.js, frame_focus.js) ------------------------

/// The event the page-world script dispatches on an element whose focus() the engine refused,
/// for the frame's view script to hand the focus over at the user's first key.
inline constexpr std::string_view kFocusRefusedEvent = "mirvolt:focus-refused";
// --- the capture guard (capture_guard.js) ---------------------------------------------------

/// The native message handler (with replies, in the page world, so every frame's guard can
/// reach it) that the capture guard asks before a capture call and tells how the call ended
/// (core::CaptureCallMessage: "start", then "granted TICKET" or "failed TICKET"). The answer
/// to "start" is the call's ticket, or null: the guard then refuses the call itself.
inline constexpr std::string_view kCaptureHandler = "mirvoltCapture";

// --- the command bridge (bridge.js, bridge_relay.js, global_api.js) -------------------------

/// The bridge's own script world, where the relay runs.
inline constexpr std::string_view kBridgeWorld = "mirvolt-bridge";
/// The bridge's native message handler (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kBridgeHandler = "mirvolt";
/// The tag name of the detached element the main-world bridge and the relay talk over.
inline constexpr std::string_view kChannelElement = "mirvolt-bridge";
/// The main-world bridge's global (window.__MIRVOLT_INTERNALS__).
inline constexpr std::string_view kInternalsGlobal = "__MIRVOLT_INTERNALS__";
/// The function the native side calls to answer the relay that runs without a key.
inline constexpr std::string_view kAnswerFunction = "__mirvoltBridgeAnswer";
/// The `kind` of a bridge request that calls a command.
inline constexpr std::string_view kInvokeKind = "invoke";
/// The `kind` of a bridge request that carries a console line.
inline constexpr std::string_view kConsoleKind = "console";
/// The events between the main-world bridge and the relay: a request, its answer, the bridge's
/// hello that hands over the channel, the relay's readiness and its answer to the hello.
inline constexpr std::string_view kRequestEvent = "mirvolt:request";
inline constexpr std::string_view kReplyEvent = "mirvolt:reply";
inline constexpr std::string_view kHelloEvent = "mirvolt:bridge-hello";
inline constexpr std::string_view kRelayReadyEvent = "mirvolt:relay-ready";
inline constexpr std::string_view kRelayAttachedEvent = "mirvolt:relay-attached";
/// The shell's window commands that the host page and the global API call.
inline constexpr std::string_view kSetThemeCommand = "shell:window|set_theme";
inline constexpr std::string_view kThemeCommand = "shell:window|theme";

// --- the dashboard's lasting local storage (local_storage.js, final_map.js) -----------------

/// The script world of the storage scripts.
inline constexpr std::string_view kStorageWorld = "mirvolt-storage";
/// The native message handler (in the storage world only) that takes the storage script's
/// reports: the JSON text {kind, document, items}, kind one of the four below.
inline constexpr std::string_view kStorageHandler = "mirvoltStorage";
inline constexpr std::string_view kStartReport = "start";
inline constexpr std::string_view kChangeReport = "change";
inline constexpr std::string_view kLostReport = "lost";
inline constexpr std::string_view kFinalReport = "final";
/// The host page's ask, from its storage world, for the frame's last map before quitting
/// ({mirvoltShell: request}).
inline constexpr std::string_view kFinalMapRequest = "final-map";
/// The database the storage script holds open in the dashboard's origin: its connection closes
/// when the engine's storage goes away (its network process ended).
inline constexpr std::string_view kStorageWatchDatabase = "mirvolt-storage-watch";

}  // namespace mirvolt::core::protocol
