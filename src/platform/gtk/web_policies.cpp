// The web view's settings and the one place its page-facing policies are installed; each job's
// handlers are in a file of their own (policy_installers.hpp).
#include "platform/gtk/web_policies.hpp"

#include "core/web_view/view_settings.hpp"
#include "platform/gtk/compositing.hpp"
#include "platform/gtk/cookie_policy.hpp"
#include "platform/gtk/page_dialogs.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"
#include "platform/gtk/webkitgtk_compat.hpp"

namespace mirvolt::gtk {

void applyWebSettings(WebKitSettings* settings) {
  const core::ViewSettings& want = core::kViewSettings;
  webkit_settings_set_media_playback_requires_user_gesture(settings, want.mediaNeedsUserGesture);
  // Who gets a camera is permission_policy.cpp's.
  webkit_settings_set_enable_media_stream(settings, want.mediaCapture);
  webkit_settings_set_enable_tabs_to_links(settings, want.tabFocusesLinks);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, want.backForwardGestures);
  webkit_settings_set_enable_developer_extras(settings, want.inspector);
  // This engine has picture-in-picture as a feature flag only.
  if (want.pictureInPicture) compat::allowPictureInPicture(settings);
  applyCompositing(settings);
#ifdef MIRVOLT_TEST_HOOKS
  // Test builds only (see MIRVOLT_TEST_HOOKS): without a capture device the engine refuses
  // capture itself, before the permission handler is asked.
  if (g_strcmp0(g_getenv("MIRVOLT_TEST_MOCK_CAPTURE"), "1") == 0)
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif
}

void installWebPolicies(WebKitWebView* webView, const core::AppContext&) {
  installPermissionPolicy(webView);
  installPageFullscreen(webView);
  installSignInPolicy(webView);
  installNavigationPolicy(webView);
  installScriptDialogs(webView);
  installPrintPolicy(webView);
  installDragAndDrop(webView);
  // Third parties' cookies follow the committed document as full screen does.
  onTopLevelCommit(webView, [](WebKitWebView* view, const core::OnTop&) {
    applyCookieAcceptance(view, viewState(view).committedUri);
  });
  // The engine's own file chooser, watched while it is open.
  installFileChooserWatch(webView);
}

}  // namespace mirvolt::gtk
