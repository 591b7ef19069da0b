// Permission requests of page content, answered by core::decidePermission; capture requests by
// the view's core::CaptureRequests, which also limits the grants of one top-level document. The
// capture guard (capture_guard.js, in every document's page world) asks the view's
// core::CaptureCalls before each capture call reaches the engine, which answers a call with no
// device for it by itself, without a permission request.
#define G_LOG_DOMAIN "mirvolt"
#include "core/bridge/key.hpp"
#include "core/dashboard_origin.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/page_scripts/scripts.hpp"
#include "core/web_view/capture_requests.hpp"
#include "core/web_view/policy_trace.hpp"
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/gobject_ptr.hpp"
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

// The guard's message: "start" is answered with the call's ticket or null, an end with null.
gboolean onCaptureCall(WebKitUserContentManager*, JSCValue* message,
                       WebKitScriptMessageReply* reply, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  std::optional<std::string> ticket;
  if (jsc_value_is_string(message)) {
    const GCharPtr text(jsc_value_to_string(message));
    if (const auto call = core::parseCaptureCallMessage(text ? text.get() : ""))
      ticket = viewState(view).captureCalls.onMessage(*call);
  }
  JSCContext* context = jsc_value_get_context(message);
  const GObjectPtr<JSCValue> answer(ticket ? jsc_value_new_string(context, ticket->c_str())
                                           : jsc_value_new_null(context));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

void installCaptureGuard(WebKitWebView* view) {
  // A new web content process has none of what the old one used up.
  g_signal_connect(
      view, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView* ended, WebKitWebProcessTerminationReason, gpointer) {
        viewState(ended).captureCalls.webProcessReplaced();
      }),
      nullptr);
  // A view that shares another's content manager has the guard and its handler through it.
  if (viewState(view).sharesContentManager) return;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  // In the page world, where the guard runs, so every frame's guard reaches it; a page that
  // posts to it itself can only use up its own calls.
  const std::string handler(core::protocol::kCaptureHandler);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          manager, handler.c_str(), nullptr)) {
    g_warning("the capture guard's message handler could not be registered");
    return;
  }
  const std::string signal = "script-message-with-reply-received::" + handler;
  // Disconnected when the view goes: the handler counts this view's calls, and the manager may
  // outlive it in a window a page opened.
  g_signal_connect_object(manager, signal.c_str(), G_CALLBACK(onCaptureCall), view,
                          GConnectFlags{});
  const std::string source(core::scripts::kCaptureGuard);
  const UserScriptPtr script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace

void installPermissionPolicy(WebKitWebView* view) {
  installCaptureGuard(view);
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
  // A grant is the document's: a new top-level document starts with none.
  onTopLevelCommit(view, [](WebKitWebView* committed, const core::OnTop&) {
    viewState(committed).captureRequests.documentCommitted();
    viewState(committed).captureCalls.documentCommitted();
  });
}

}  // namespace mirvolt::gtk
