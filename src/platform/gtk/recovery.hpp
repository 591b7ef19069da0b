// Recovery from a web content process that ended under the main window: this connects the
// engine's signal to the view's notices, whose controller decides (core/notices/recovery.hpp).
#pragma once

#include <webkit2/webkit2.h>

namespace mirvolt::gtk {

/// Reports the end of the web view's web content process to the view's notices, which reload
/// the host page within the core's restart limit and show the stopped line after that.
void installRecovery(WebKitWebView* webView);

}  // namespace mirvolt::gtk
