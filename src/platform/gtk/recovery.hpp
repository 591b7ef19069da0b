// Recovery from a web content process that ended under the main window (shell/recovery.hpp
// decides what happens; this connects the engine's signal and carries the answer out).
#pragma once

#include <webkit2/webkit2.h>

namespace mirvolt::gtk {

/// Reloads the host page when the web view's web content process ends unexpectedly, within
/// the core's restart limit, and shows the stopped line after that.
void installRecovery(WebKitWebView* webView);

}  // namespace mirvolt::gtk
