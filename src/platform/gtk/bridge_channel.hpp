// The command bridge's native side on WebKitGTK: the page-side scripts injected into the main
// window's top-level documents, and the one script-message channel into the shell.
#pragma once

#include <webkit2/webkit2.h>

#include "core/program/context.hpp"
#include "core/result.hpp"

namespace mirvolt::gtk {

/// Injects the bridge and the global API scripts and registers the message channel, or fails
/// with a description of what failed.
core::Result<void> installBridge(WebKitUserContentManager* manager, WebKitWebView* webView,
                                 const core::AppContext& context);

}  // namespace mirvolt::gtk
