// The notices of the main window: the failure notice while the dashboard's document cannot be
// shown (with the retries that end it), and the short notice for a request of the user's own
// that Mirvolt drops. The core decides what shows when (shell/notice.hpp, shell/retry_policy.hpp).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/notices/notice.hpp"

namespace mirvolt::gtk {

/// Puts the notice over the web view (the overlay's child) and starts watching the dashboard
/// frame's document; call once, before the first load.
void installWindowNotices(GtkOverlay* overlay, WebKitWebView* view);

/// A request the view dropped; shows its notice when the core says so. Does nothing for a view
/// without notices.
void reportDroppedRequest(WebKitWebView* view, const core::DroppedRequest& request);

}  // namespace mirvolt::gtk
