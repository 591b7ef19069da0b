// Cookies of third parties on WebKitGTK: the core's rule list (core/web_view/cookie_rules.hpp)
// compiled into the data folder and added to a web view's content manager, and the accept policy
// following the committed top-level document and whether the list is in place.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace mirvolt::gtk {

/// Adds the rule list for `dashboardOrigin` to the view's content manager, compiling it into
/// `storeDir` the first time and loading the stored one after that, then calls `done` on the main
/// loop. When the list can be neither loaded nor compiled, one line says so on standard error and
/// `done` is called all the same: the run then neither keeps nor sends a cookie under the host
/// page.
void installCookieRules(WebKitWebView* view, const std::string& storeDir,
                        std::string_view dashboardOrigin, std::function<void()> done);

/// Sets the web context's cookie accept policy for the view's committed top-level document and
/// for whether the view has the rule list.
void applyCookieAcceptance(WebKitWebView* view, const std::string& topLevelUri);

}  // namespace mirvolt::gtk
