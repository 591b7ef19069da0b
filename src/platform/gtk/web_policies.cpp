// Maps the web view's signals onto the core's decisions (shell/web_policy.hpp) and carries the
// answers back to WebKit. Each handler reads what the engine tells it, asks the core, answers.
// The shell's permission answers and drag events are traced with g_debug in the "mirvolt" log
// domain (core::run sends it to standard error, when G_MESSAGES_DEBUG names it).
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/web_policies.hpp"

#include <libsoup/soup.h>

#include <string>

#include "core/dashboard_origin.hpp"
#include "core/text/url.hpp"
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/committed_uri.hpp"
#include "platform/gtk/cookie_policy.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/webkitgtk_compat.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

using core::PermissionAnswer;
using core::PermissionKind;

const char* answerName(PermissionAnswer answer) {
  switch (answer) {
    case PermissionAnswer::Allow: return "allowed";
    case PermissionAnswer::Deny: return "denied";
    case PermissionAnswer::EngineDefault: return "left to the engine";
  }
  return "?";
}

// --- permissions --------------------------------------------------------------------------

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

// The trace names the top-level origin only: an address's path and query may carry tokens.
std::string topLevelOrigin(const std::string& uri) {
  const auto top = core::Url::parse(uri);
  return top ? top.value().origin() : "another document";
}

// Camera, microphone and the device list are granted only while the top-level document is the
// host page (the engine names no origin for them, so the web view's committed address is what
// can be trusted: the "uri" property already names a navigation's target while the old
// document still runs): after a top-level navigation the site that replaced the host page gets
// no camera. Screen capture and pointer lock are refused. Everything else returns FALSE: the
// engine's default applies.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  core::PermissionRequest facts;
  facts.kind = kindOf(request);
  facts.topLevelUri = committedUri(view);
  const PermissionAnswer answer = core::decidePermission(facts, core::kDashboardOrigin);
  g_debug("permission %s %s under %s", G_OBJECT_TYPE_NAME(request), answerName(answer),
          topLevelOrigin(committedUri(view)).c_str());
  switch (answer) {
    case PermissionAnswer::Allow: webkit_permission_request_allow(request); return TRUE;
    case PermissionAnswer::Deny: webkit_permission_request_deny(request); return TRUE;
    case PermissionAnswer::EngineDefault: break;
  }
  return FALSE;
}

// --- full screen and sign-in dialogs -------------------------------------------------------

// The Fullscreen API exists only while the committed top-level document is the host page: a
// page's request elsewhere fails as in a browser that has it turned off. The handler below is
// the second line: returning TRUE stops the engine from making the window full screen. The
// menu's Toggle Full Screen acts on the window directly and never comes here.
// Third parties' cookies follow the committed document the same way (cookie_policy.hpp).
void onLoadCommitted(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view),
                                        core::allowPageFullscreen(committedUri(view)));
  applyCookieAcceptance(view, committedUri(view));
}

gboolean onEnterFullscreen(WebKitWebView* view, gpointer) {
  const bool allowed = core::allowPageFullscreen(committedUri(view));
  g_debug("page full screen %s under %s", allowed ? "allowed" : "refused",
          topLevelOrigin(committedUri(view)).c_str());
  return allowed ? FALSE : TRUE;
}

gboolean onAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  const SecurityOriginPtr origin(webkit_authentication_request_get_security_origin(request));
  const char* scheme = origin ? webkit_security_origin_get_protocol(origin.get()) : nullptr;
  const char* host = origin ? webkit_security_origin_get_host(origin.get()) : nullptr;
  core::AuthenticationRequest facts;
  facts.scheme = scheme ? scheme : "";
  facts.host = host ? host : "";
  facts.port = origin ? webkit_security_origin_get_port(origin.get()) : 0;
  facts.topLevelUri = committedUri(view);
  const auto answer = core::decideAuthentication(facts, core::kDashboardOrigin);
  g_debug("sign-in request from %s %s under %s", facts.host.empty() ? "no host" : host,
          answer == core::AuthenticationAnswer::WithoutCredentials ? "answered without credentials"
                                                                   : "left to the engine",
          topLevelOrigin(committedUri(view)).c_str());
  if (answer == core::AuthenticationAnswer::EngineDefault) return FALSE;
  // No credential: the load goes on and shows the server's own answer. (Cancelling would stop
  // the frame's load altogether, leaving it without even a load event.)
  webkit_authentication_request_authenticate(request, nullptr);
  return TRUE;
}

// --- new windows, navigation, responses, downloads ----------------------------------------

// Returning no web view means nothing opens; the page that asked stays where it is. The
// shell never creates a second web view (core::decideNavigation drops new windows).
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

bool isAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return false;
  char* raw = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &raw, nullptr)) return false;
  const GCharPtr disposition(raw);
  return disposition && g_ascii_strcasecmp(disposition.get(), "attachment") == 0;
}

// The address of the last navigation the user's own input asked for, so that a download or an
// undisplayable response it leads to can be told from one a script started.
constexpr const char* kUserNavigationKey = "mirvolt-user-navigation";

std::string withoutFragment(const char* uri) {
  return std::string(core::withoutFragment(uri ? uri : ""));
}

void rememberUserNavigation(WebKitWebView* view, WebKitNavigationAction* action) {
  const bool gesture = webkit_navigation_action_is_user_gesture(action);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  g_object_set_data_full(
      G_OBJECT(view), kUserNavigationKey,
      gesture ? g_strdup(withoutFragment(webkit_uri_request_get_uri(request)).c_str()) : nullptr,
      g_free);
}

// Whether the user asked for this address by the last navigation; asked once, answered once.
bool userAskedFor(WebKitWebView* view, const char* uri) {
  const auto* asked =
      static_cast<const char*>(g_object_get_data(G_OBJECT(view), kUserNavigationKey));
  if (!asked || withoutFragment(uri) != asked) return false;
  g_object_set_data(G_OBJECT(view), kUserNavigationKey, nullptr);
  return true;
}

void reportNewWindow(WebKitWebView* view, WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  core::DroppedRequest dropped;
  dropped.kind = core::DroppedKind::NewWindow;
  dropped.userGesture = webkit_navigation_action_is_user_gesture(action);
  dropped.url = uri ? uri : "";
  reportDroppedRequest(view, dropped);
}

void reportDownload(WebKitWebView* view, const char* uri, const char* suggestedName) {
  core::DroppedRequest dropped;
  dropped.kind = core::DroppedKind::Download;
  dropped.userGesture = true;
  dropped.url = uri ? uri : "";
  dropped.filename = suggestedName ? suggestedName : "";
  reportDroppedRequest(view, dropped);
}

gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  core::NavigationAnswer answer = core::NavigationAnswer::Allow;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      // WebKitGTK 4.1 does not say whether a navigation is in the top-level document or in a
      // frame; both are allowed alike.
      rememberUserNavigation(view, webkit_navigation_policy_decision_get_navigation_action(
                                       WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
      answer = core::decideNavigation(core::NavigationKind::TopLevel);
      break;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      answer = core::decideNavigation(core::NavigationKind::NewWindow);
      if (answer == core::NavigationAnswer::Ignore)
        reportNewWindow(view, webkit_navigation_policy_decision_get_navigation_action(
                                  WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
      break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(responseDecision);
      core::ResponseFacts facts;
      facts.canShowMimeType =
          webkit_response_policy_decision_is_mime_type_supported(responseDecision);
      facts.isAttachment = isAttachment(response);
      answer = core::decideResponse(facts);
      const char* uri = webkit_uri_response_get_uri(response);
      if (answer == core::NavigationAnswer::Ignore && userAskedFor(view, uri))
        reportDownload(view, uri, webkit_uri_response_get_suggested_filename(response));
      break;
    }
    default: return FALSE;
  }
  if (answer == core::NavigationAnswer::Ignore)
    webkit_policy_decision_ignore(decision);
  else
    webkit_policy_decision_use(decision);
  return TRUE;
}

// A download the engine starts anyway (a link with a download attribute, a blob) is cancelled
// before it has a destination, so nothing is written and no dialog is shown.
gboolean onDecideDestination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

// A download the user's click asked for is cancelled once the engine knows the file's name
// (still before it has a destination), so the notice can name it.
gboolean onDecideDestinationOfUserDownload(WebKitDownload* download, gchar* suggested, gpointer) {
  webkit_download_cancel(download);
  WebKitURIRequest* request = webkit_download_get_request(download);
  if (WebKitWebView* view = webkit_download_get_web_view(download))
    reportDownload(view, webkit_uri_request_get_uri(request), suggested);
  return TRUE;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  switch (core::decideDownload()) {
    case core::DownloadAnswer::Cancel: {
      WebKitWebView* view = webkit_download_get_web_view(download);
      WebKitURIRequest* request = webkit_download_get_request(download);
      if (view && userAskedFor(view, webkit_uri_request_get_uri(request))) {
        g_signal_connect(download, "decide-destination",
                         G_CALLBACK(onDecideDestinationOfUserDownload), nullptr);
        break;
      }
      g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
      webkit_download_cancel(download);
      break;
    }
  }
}

// --- script dialogs ------------------------------------------------------------------------

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  core::DialogKind kind = core::DialogKind::Alert;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: kind = core::DialogKind::Alert; break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: kind = core::DialogKind::Confirm; break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: kind = core::DialogKind::Prompt; break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      kind = core::DialogKind::BeforeUnloadConfirm;
      break;
  }
  const core::DialogAnswer answer = core::answerDialog(kind);
  if (!answer.handled) return FALSE;
  if (kind == core::DialogKind::Confirm || kind == core::DialogKind::BeforeUnloadConfirm)
    webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed);
  // A prompt answered with no text returns null to the page.
  if (kind == core::DialogKind::Prompt && answer.promptText)
    webkit_script_dialog_prompt_set_text(dialog, answer.promptText->c_str());
  return TRUE;
}

// --- drag and drop ---------------------------------------------------------------------------
//
// Every drag over the web view is the shell's: the handlers below run before the web view's own
// (the boolean signals stop at the first TRUE, the others are stopped by name), so neither the
// host page nor the dashboard sees dragenter, dragover or drop.

struct DragState {
  core::DragTracker tracker;
  guint pendingLeave = 0;  // GTK reports a leave just before a drop: wait a turn to tell them apart
  GtkWidget* widget = nullptr;
};

// A drop or a new motion means the leave GTK reported just before was no real leave.
void cancelPendingLeave(DragState* state) {
  if (state->pendingLeave) {
    g_source_remove(state->pendingLeave);
    state->pendingLeave = 0;
  }
}

// The shell's report of a drag: one debug line an event.
void post(DragState*, const core::DragEvent& event) {
  g_debug("drag %s at %.0f,%.0f with %zu path(s)", core::dragKindName(event.kind).data(), event.x,
          event.y, event.paths.size());
}

GdkAtom uriListTarget() { return gdk_atom_intern_static_string("text/uri-list"); }

void askForPaths(GtkWidget* widget, GdkDragContext* context, guint time) {
  GList* targets = gdk_drag_context_list_targets(context);
  if (g_list_find(targets, uriListTarget()))
    gtk_drag_get_data(widget, context, uriListTarget(), time);
}

gboolean onDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                      gpointer data) {
  auto* state = static_cast<DragState*>(data);
  cancelPendingLeave(state);
  const bool entering = !state->tracker.inDrag();
  post(state, state->tracker.motion(x, y));
  if (entering) askForPaths(widget, context, time);
  const GdkDragAction actions = gdk_drag_context_get_actions(context);
  gdk_drag_status(context,
                  (actions & GDK_ACTION_COPY) ? GDK_ACTION_COPY
                                              : gdk_drag_context_get_suggested_action(context),
                  time);
  return TRUE;
}

gboolean emitLeave(gpointer data) {
  auto* state = static_cast<DragState*>(data);
  state->pendingLeave = 0;
  if (auto event = state->tracker.leave()) post(state, *event);
  return G_SOURCE_REMOVE;
}

void onDragLeave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (!state->pendingLeave) state->pendingLeave = g_idle_add(emitLeave, state);
}

gboolean onDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                    gpointer data) {
  auto* state = static_cast<DragState*>(data);
  cancelPendingLeave(state);
  state->tracker.drop(x, y);
  GList* targets = gdk_drag_context_list_targets(context);
  if (g_list_find(targets, uriListTarget())) {
    gtk_drag_get_data(widget, context, uriListTarget(), time);
  } else {
    // No file list to wait for: the drop carries no paths.
    if (auto event = state->tracker.dataReceived("")) post(state, *event);
    gtk_drag_finish(context, TRUE, FALSE, time);
  }
  return TRUE;
}

void onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint,
                        GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::string list;
  if (selection && gtk_selection_data_get_length(selection) > 0) {
    const guchar* bytes = gtk_selection_data_get_data(selection);
    list.assign(reinterpret_cast<const char*>(bytes),
                static_cast<std::size_t>(gtk_selection_data_get_length(selection)));
  }
  const bool wasDrop = state->tracker.dropPending();
  if (auto event = state->tracker.dataReceived(list)) post(state, *event);
  if (wasDrop) gtk_drag_finish(context, TRUE, FALSE, time);
}

void freeDragState(gpointer data) {
  auto* state = static_cast<DragState*>(data);
  cancelPendingLeave(state);
  delete state;
}

void installDragHandling(WebKitWebView* view) {
  auto* state = new DragState{};
  state->widget = GTK_WIDGET(view);
  g_object_set_data_full(G_OBJECT(view), "mirvolt-drag-state", state, freeDragState);
  g_signal_connect(view, "drag-motion", G_CALLBACK(onDragMotion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(onDragLeave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(onDragDrop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(onDragDataReceived), state);
}

}  // namespace

void applyWebSettings(WebKitSettings* settings) {
  // Audio and video may start without a user gesture.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  // getUserMedia exists (the permission handler above decides who gets it).
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // Tab moves through links as well as form controls.
  webkit_settings_set_enable_tabs_to_links(settings, TRUE);
  // No horizontal swipe for back and forward.
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Picture-in-picture playback is allowed; this engine has it as a feature flag only.
  compat::allowPictureInPicture(settings);
#ifdef MIRVOLT_TEST_HOOKS
  // Test builds only (see MIRVOLT_TEST_HOOKS): without a capture device the engine refuses
  // capture itself, before the permission handler above is asked.
  if (g_strcmp0(g_getenv("MIRVOLT_TEST_MOCK_CAPTURE"), "1") == 0)
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif
}

void installWebPolicies(WebKitWebView* webView, const core::AppContext&) {
  trackCommittedUri(webView);
  g_signal_connect(webView, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
  g_signal_connect(webView, "create", G_CALLBACK(onCreate), nullptr);
  g_signal_connect(webView, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  g_signal_connect(webView, "script-dialog", G_CALLBACK(onScriptDialog), nullptr);
  // After trackCommittedUri's own handler, so the committed address is the new one.
  g_signal_connect(webView, "load-changed", G_CALLBACK(onLoadCommitted), nullptr);
  g_signal_connect(webView, "enter-fullscreen", G_CALLBACK(onEnterFullscreen), nullptr);
  g_signal_connect(webView, "authenticate", G_CALLBACK(onAuthenticate), nullptr);
  // "run-file-chooser" keeps the engine's default: a modal GTK file chooser for the window,
  // with several files when the input allows it.
  installDragHandling(webView);

  // Downloads start on the web context; one handler there covers every view of it.
  WebKitWebContext* context = webkit_web_view_get_context(webView);
  if (!g_object_get_data(G_OBJECT(context), "mirvolt-downloads")) {
    g_object_set_data(G_OBJECT(context), "mirvolt-downloads", GINT_TO_POINTER(1));
    g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
  }
}

}  // namespace mirvolt::gtk
