// The GTK backend's workarounds for the engine and the toolkit, kept apart from the code that
// carries the core's decisions. Each says what it covers, the version it was measured on
// (WebKitGTK 2.50.6 and GTK 3.24 on Debian 12) and when it can go.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "core/assets/asset_resolver.hpp"

namespace mirvolt::gtk::compat {

/// Cookies of the framed dashboard. The dashboard is a cross-site frame of the host page
/// (mirvolt://localhost), so under the engine's default policy (no third party) it cannot set a
/// cookie and its sign-in never sticks, and WebKitGTK has no per-site cookie grant. So the
/// policy is "always" while the host page is the top-level document (cookie_policy.cpp switches
/// it back for any other), and a content-blocker list blocks the cookies of every third-party
/// load but the dashboard's. Tracking prevention stays off, as it would turn "always" back into
/// "no third party". Can go when WebKitGTK grants third-party cookies per site.
void allowFramedDashboardCookies(WebKitWebsiteDataManager* manager);

/// navigator.language and Accept-Language as BCP 47 tags from the user's locale: the engine
/// passes a C locale on as "C", on which a page's Intl calls throw. Can go when the engine
/// turns the C and POSIX locales into a valid tag itself.
void preferLocaleLanguages(WebKitWebContext* webContext);

/// Picture-in-picture playback, which this engine has as a feature flag only. Can go when
/// WebKitSettings has a setting of its own for it.
void allowPictureInPicture(WebKitSettings* settings);

/// The app-local scheme as a secure, CORS-enabled scheme. Secure: the host page must be a secure
/// context (the dashboard frame's camera and microphone need every ancestor to be one) and its
/// https frame must not count as mixed content; WebKit already trusts a host named "localhost",
/// and the registration keeps that true by scheme. CORS-enabled: CORS-mode requests on the
/// scheme get the same checks as on http(s), answered by the resolver's
/// Access-Control-Allow-Origin header, which lets no other origin read a response. (The host
/// page's crossorigin module script is same-origin and loads either way.) Both are needed for as
/// long as WebKit treats a registered scheme as neither.
void registerSchemeAsSecureWithCors(WebKitWebContext* webContext, const std::string& scheme);

/// Sets a scheme response's headers. WebKit takes the media type from the response's own field,
/// not from the header list, so Content-Type goes to both. Can go when WebKit reads it from the
/// headers it is given.
void setSchemeResponseHeaders(WebKitURISchemeResponse* response,
                              const std::vector<core::HttpHeader>& headers);

/// Whether GTK finds the theme: one of its built-in themes, or a folder with a GTK 3 style sheet
/// where GTK looks for themes (the user's and the system's data folders, ~/.themes). GTK 3 has
/// no call that answers this. A session theme GTK cannot find falls back to GTK's built-in theme
/// without its dark variant, so the dark preference alone would not make it dark; the core then
/// names the built-in theme (core::appearance::decideAppearance). Can go with GTK 3 itself.
bool gtkThemeInstalled(const std::string& name);

/// Replaces GDK's event handler for the process with GTK's own handling followed by
/// `sessionThemeChanged` when the session's gtk-theme-name changed. GTK 3 lets an application's
/// own gtk-theme-name hide every later XSETTINGS change of it and has no signal for the screen's
/// settings; this sees the change as GTK does (a GDK_SETTING event), after GTK has handled it.
/// Call once, on the main thread. Can go with GTK 3 itself.
void handleEventsNotingThemeChanges(void (*sessionThemeChanged)());

}  // namespace mirvolt::gtk::compat
