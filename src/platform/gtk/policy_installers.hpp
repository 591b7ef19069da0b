// The web view's page-facing policies on GTK, one file a job; installWebPolicies
// (web_policies.cpp) installs them all, but for the downloads, which createWebContext
// (web_context.cpp) installs on the context. Each handler reads what the engine tells it, asks the
// core (core/web_view/web_policy.hpp), and carries the answer back. Their traces, in the core's
// words (core/web_view/policy_trace.hpp), go to g_debug in the "mirvolt" log domain (core::run
// sends it to standard error when G_MESSAGES_DEBUG names it).
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace mirvolt::gtk {

/// Camera, microphone, the device list, screen capture, pointer lock (permission_policy.cpp).
void installPermissionPolicy(WebKitWebView* view);

/// Page full screen, offered only under the host page (page_fullscreen.cpp).
void installPageFullscreen(WebKitWebView* view);

/// HTTP sign-in challenges (sign_in_policy.cpp).
void installSignInPolicy(WebKitWebView* view);

/// New windows, navigations and responses (navigation_policy.cpp).
void installNavigationPolicy(WebKitWebView* view);

/// Gives the navigations held for the cookie rules (ViewState::awaitingCookieRules) their
/// answers, and holds no more; called once the rules are in place or have failed.
void releaseCookieRuleWait(WebKitWebView* view);

/// Downloads, all cancelled; the user's own get a notice (download_policy.cpp). Downloads
/// start on the web context, so its one handler serves every view of it; createWebContext
/// installs it.
void installDownloadPolicy(WebKitWebContext* context);

/// A download the user asked for and Mirvolt dropped, for the window's notice.
void reportDownload(WebKitWebView* view, const char* uri, const char* suggestedName);

/// window.print(): the print dialog only for the user's input (print_policy.cpp). Without
/// watchInputForPrinting no input is seen, and nothing prints.
void installPrintPolicy(WebKitWebView* view);

/// Tells the print policy of the user's keys and clicks that reach the page. Connect it after
/// the first-click guard (first_click.hpp), so a click the guard swallows does not count.
void watchInputForPrinting(WebKitWebView* view);

/// alert, confirm, prompt and beforeunload (script_dialogs.cpp).
void installScriptDialogs(WebKitWebView* view);

/// Every drag over the view is the shell's, not web content's (drag_and_drop.cpp).
void installDragAndDrop(WebKitWebView* view);

}  // namespace mirvolt::gtk
