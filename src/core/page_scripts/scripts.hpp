// The shell's page-side scripts, compiled in from src/core/page_scripts/js with the names of
// protocol.hpp filled in.
#pragma once

#include <string_view>

namespace mirvolt::core::scripts {

/// The command bridge's page-side part (src/core/page_scripts/js/bridge.js).
extern const std::string_view kBridge;
/// The bridge's relay (src/core/page_scripts/js/bridge_relay.js): in its own script world with the
/// key, or in the page world without one.
extern const std::string_view kBridgeRelay;
/// The global API script (src/core/page_scripts/js/global_api.js).
extern const std::string_view kGlobalApi;
/// The shell's script in the host page's own world: the frame's keyboard focus
/// (src/core/page_scripts/js/view_host.js); see viewScript in page_scripts.hpp.
extern const std::string_view kViewHost;
/// The shell's script in every document's own world: the view shortcuts, asked of the native
/// side once the page has left the key alone, and the dashboard frame's reload
/// (src/core/page_scripts/js/view_keys.js); see viewScript in page_scripts.hpp.
extern const std::string_view kViewKeys;
/// The shell's script in the view world of the dashboard frame's documents: the element the
/// dashboard chose takes the focus at the user's first key (src/core/page_scripts/js/
/// frame_focus.js); see viewScript in page_scripts.hpp.
extern const std::string_view kFrameFocus;
/// The shell's script in the page world of the dashboard frame's documents: reports the
/// focus() calls the engine refused (src/core/page_scripts/js/focus_requests.js); see
/// viewScript in page_scripts.hpp.
extern const std::string_view kFocusRequests;
/// The capture guard, in every document's page world before any page script: each
/// getUserMedia and getDisplayMedia call asks the shell first (kCaptureHandler) and is refused
/// at once when the shell says no (src/core/page_scripts/js/capture_guard.js).
extern const std::string_view kCaptureGuard;
/// Run in the host page's view world: asks the dashboard frame to reload itself at its current
/// address (src/core/page_scripts/js/reload_frame.js).
extern const std::string_view kReloadFrame;

/// The dashboard frame's storage script in its own world
/// (src/core/page_scripts/js/local_storage.js); see localStorageScript in page_scripts.hpp.
extern const std::string_view kLocalStorage;
/// Run in the host page's storage world before quitting: asks the frame's storage script for
/// its last map (src/core/page_scripts/js/final_map.js); see finalMapScript in page_scripts.hpp.
extern const std::string_view kFinalMap;

}  // namespace mirvolt::core::scripts
