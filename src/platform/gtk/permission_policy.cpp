// Permission requests of page content, answered by core::decidePermission; capture requests by
// the view's core::CaptureRequests, which also limits the grants of one top-level document.
#define G_LOG_DOMAIN "mirvolt"
#include "core/dashboard_origin.hpp"
#include "core/web_view/capture_requests.hpp"
#include "core/web_view/policy_trace.hpp"
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

using core::PermissionAnswer;
using core::PermissionKind;

PermissionKind kindOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request))
    return webkit_user_media_permission_is_for_display_device(
               WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request))
               ? PermissionKind::DisplayCapture
               : PermissionKind::MediaCapture;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PermissionKind::DeviceInfo;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return PermissionKind::PointerLock;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PermissionKind::Geolocation;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PermissionKind::Notification;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return PermissionKind::ProtectedMedia;
  return PermissionKind::Other;
}

// The devices a user-media request asks for.
core::CaptureKinds captureKindsOf(WebKitUserMediaPermissionRequest* request) {
  core::CaptureKinds kinds;
  kinds.display = webkit_user_media_permission_is_for_display_device(request);
  kinds.microphone = !kinds.display && webkit_user_media_permission_is_for_audio_device(request);
  kinds.camera = !kinds.display && webkit_user_media_permission_is_for_video_device(request);
  return kinds;
}

// Camera, microphone and the device list are granted only while the top-level document is the
// host page (the engine names no origin for them, so the web view's committed address is what
// can be trusted: the "uri" property already names a navigation's target while the old
// document still runs): after a top-level navigation the site that replaced the host page gets
// no camera. Screen capture and pointer lock are refused. Everything else returns FALSE: the
// engine's default applies.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  ViewState& state = viewState(view);
  const std::string& committed = state.committedUri;
  core::PermissionRequest facts;
  facts.kind = kindOf(request);
  facts.topLevelUri = committed;
  const PermissionAnswer answer =
      WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)
          ? state.captureRequests.ask(
                {captureKindsOf(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)), committed})
          : core::decidePermission(facts, core::kDashboardOrigin);
  g_debug("%s", core::permissionTrace(G_OBJECT_TYPE_NAME(request), answer, committed).c_str());
  switch (answer) {
    case PermissionAnswer::Allow: webkit_permission_request_allow(request); return TRUE;
    case PermissionAnswer::Deny: webkit_permission_request_deny(request); return TRUE;
    case PermissionAnswer::EngineDefault: break;
  }
  return FALSE;
}

}  // namespace

void installPermissionPolicy(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
  // A grant is the document's: a new top-level document starts with none.
  onTopLevelCommit(view, [](WebKitWebView* committed, const core::OnTop&) {
    viewState(committed).captureRequests.documentCommitted();
  });
}

}  // namespace mirvolt::gtk
