// Navigations, new windows and responses: core::decideNavigation and core::decideResponse.
// Nothing ever opens a new window, and a response that is not shown is never saved; when the
// user's own input asked for it, the window's notice names what was dropped.
#include <libsoup/soup.h>

#include "core/web_view/web_policy.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

// Returning no web view means nothing opens; the page that asked stays where it is. The
// shell never creates a second web view (core::decideNavigation drops new windows).
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

bool isAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition =
      headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  return core::isAttachmentDisposition(disposition ? disposition : "");
}

void rememberUserNavigation(WebKitWebView* view, WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  viewState(view).userNavigation.started(uri ? uri : "",
                                         webkit_navigation_action_is_user_gesture(action));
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

core::NavigationAnswer decideResponse(WebKitWebView* view, WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  core::ResponseFacts facts;
  facts.canShowMimeType = webkit_response_policy_decision_is_mime_type_supported(decision);
  facts.isAttachment = isAttachment(response);
  const core::NavigationAnswer answer = core::decideResponse(facts);
  const char* uri = webkit_uri_response_get_uri(response);
  if (core::noticeIgnoredResponse(answer, viewState(view).userNavigation, uri ? uri : ""))
    reportDownload(view, uri, webkit_uri_response_get_suggested_filename(response));
  return answer;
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
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      answer = decideResponse(view, WEBKIT_RESPONSE_POLICY_DECISION(decision));
      break;
    default: return FALSE;
  }
  if (answer == core::NavigationAnswer::Ignore)
    webkit_policy_decision_ignore(decision);
  else
    webkit_policy_decision_use(decision);
  return TRUE;
}

}  // namespace

void installNavigationPolicy(WebKitWebView* view) {
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
}

}  // namespace mirvolt::gtk
