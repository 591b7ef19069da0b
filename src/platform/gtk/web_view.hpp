// The web view the main window shows the host page in: its settings, the bridge, the
// page-facing policies and the recovery from a lost web process. mirvolt-check loads a
// dashboard in a web view made here too, so that the dashboard meets the same engine settings.
#pragma once

#include <webkit2/webkit2.h>

#include "core/program/context.hpp"
#include "core/result.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk {

/// A web view in `webContext` (its floating reference sunk, the one reference the caller's),
/// made from the window record, with the bridge, the policies and recovery installed. It loads
/// nothing yet. With `related` (a page's new window), the view is made with
/// webkit_web_view_new_with_related_view, as the engine's "create" signal needs: it shares that
/// view's web process, settings, website policies and content manager (so the bridge, its
/// scripts and the cookie rules are in place already), and the opener relation holds.
core::Result<GObjectPtr<WebKitWebView>> createWebView(WebKitWebContext* webContext,
                                                      const core::WindowConfig& record,
                                                      const core::AppContext& context,
                                                      WebKitWebView* related = nullptr);

}  // namespace mirvolt::gtk
