// The windows a page asks for on GTK (the engine's "create" signal): core::decideNewWindow says
// which open; each is made by the same two steps as the first window (createWindowView,
// createMainWindow), so it has the same policies, keys, menu, notices and theme. A blank
// window (window.open('')) is held by a view no one sees until its opener navigates it; that
// first address then decides, as a link's address would.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <vector>

#include "core/web_view/new_windows.hpp"
#include "core/web_view/web_policy.hpp"

namespace mirvolt::gtk {

/// Counts the view as one of Mirvolt's windows (open or held) until it is destroyed.
void countWindowView(WebKitWebView* view);

/// The views counted now, the first window's included.
[[nodiscard]] const std::vector<WebKitWebView*>& windowViews();

/// What the build allows the view's page and how many windows there are.
[[nodiscard]] core::NewWindowRules newWindowRules(WebKitWebView* view);

/// Connects the view's "create" signal: the page's new windows.
void installNewWindows(WebKitWebView* view);

/// A navigation of the view, decided when the view is a blank window still waiting for its
/// address: that address decides whether the window opens (the navigation goes on) or is
/// dropped with its notice in the opener's window (the navigation is ignored). Nothing for any
/// other view.
[[nodiscard]] std::optional<core::NavigationAnswer> decideAwaitedNavigation(WebKitWebView* view,
                                                                            const char* uri);

/// The opener's notice for a new window it did not get.
void reportNewWindow(WebKitWebView* opener, const char* uri, bool userGesture);

}  // namespace mirvolt::gtk
