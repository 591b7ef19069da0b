// What the web view does when page content asks for something: permissions, new windows,
// navigation, downloads, dialogs, file choosing, drag and drop, media and storage. The handlers
// of each job are in a file of their own (policy_installers.hpp).
#pragma once

#include <webkit2/webkit2.h>

#include "core/program/context.hpp"

namespace mirvolt::gtk {

/// Sets what the web view allows page media and keyboard focus to do (autoplay, capture,
/// picture-in-picture, Tab through links, no swipe navigation) and whether it composites on the
/// GPU. Call before the view is made.
void applyWebSettings(WebKitSettings* settings);

/// Connects the web view's policy, permission, dialog and drag handlers.
void installWebPolicies(WebKitWebView* webView, const core::AppContext& context);

}  // namespace mirvolt::gtk
