// Navigations, new windows and responses: core::decideNavigation, core::decideNewWindow and
// core::decideResponse. A new window opens only as dashboard_windows.cpp makes it, and a
// response that is not shown is never saved here; when the user's own input asked for what was
// dropped, the window's notice names it.
#include <libsoup/soup.h>

#include <optional>

#include "core/web_view/cookie_rules.hpp"
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/dashboard_windows.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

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

// A link or form aimed at a new window: the engine asks here first, and makes the window
// ("create") only when the answer is to go on.
core::NavigationAnswer decideNewWindow(WebKitWebView* view, WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool gesture = webkit_navigation_action_is_user_gesture(action);
  switch (core::decideNewWindow({uri ? uri : "", gesture}, newWindowRules(view))) {
    case core::NewWindowAnswer::Open:
    case core::NewWindowAnswer::AwaitAddress: return core::NavigationAnswer::Allow;
    case core::NewWindowAnswer::Notice: reportNewWindow(view, uri, gesture); break;
    case core::NewWindowAnswer::Drop: break;
  }
  return core::NavigationAnswer::Ignore;
}

// Nothing when the decision is made already (the response became a download).
std::optional<core::NavigationAnswer> decideResponse(WebKitWebView* view,
                                                     WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  core::ResponseFacts facts;
  facts.canShowMimeType = webkit_response_policy_decision_is_mime_type_supported(decision);
  facts.isAttachment = isAttachment(response);
  const core::NavigationAnswer answer = core::decideResponse(facts);
  const char* uri = webkit_uri_response_get_uri(response);
  ViewState& state = viewState(view);
  if (core::saveIgnoredResponse(answer, state.context && state.context->config.app.downloads,
                                state.userNavigation, uri ? uri : "")) {
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return std::nullopt;
  }
  if (core::noticeIgnoredResponse(answer, state.userNavigation, uri ? uri : ""))
    reportDownload(view, uri, webkit_uri_response_get_suggested_filename(response));
  return answer;
}

// A navigation that must wait for the cookie rules is kept, with its answer, until
// releaseCookieRuleWait gives it.
bool holdForCookieRules(WebKitWebView* view, WebKitPolicyDecision* decision, const char* uri,
                        core::NavigationAnswer answer) {
  auto& held = viewState(view).awaitingCookieRules;
  if (!core::waitsForCookieRules(uri ? uri : "", !held)) return false;
  held->push_back({GObjectPtr<WebKitPolicyDecision>(WEBKIT_POLICY_DECISION(g_object_ref(decision))),
                   answer != core::NavigationAnswer::Ignore});
  return true;
}

gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  core::NavigationAnswer answer = core::NavigationAnswer::Allow;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // A blank new window's first address is its opener's to decide.
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (const auto awaited = decideAwaitedNavigation(view, uri)) {
        answer = *awaited;
      } else {
        // WebKitGTK 4.1 does not say whether a navigation is in the top-level document or in a
        // frame; both are allowed alike.
        rememberUserNavigation(view, action);
        answer = core::decideNavigation(core::NavigationKind::TopLevel);
      }
      if (holdForCookieRules(view, decision, uri, answer)) return TRUE;
      break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      answer = decideNewWindow(view, webkit_navigation_policy_decision_get_navigation_action(
                                         WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
      break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      const auto decided = decideResponse(view, WEBKIT_RESPONSE_POLICY_DECISION(decision));
      if (!decided) return TRUE;
      answer = *decided;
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

}  // namespace

void releaseCookieRuleWait(WebKitWebView* view) {
  auto& held = viewState(view).awaitingCookieRules;
  if (!held) return;
  const std::vector<HeldNavigation> waiting = std::move(*held);
  held.reset();
  for (const HeldNavigation& one : waiting) {
    if (one.allow)
      webkit_policy_decision_use(one.decision.get());
    else
      webkit_policy_decision_ignore(one.decision.get());
  }
}

void installNavigationPolicy(WebKitWebView* view) {
  installNewWindows(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
}

}  // namespace mirvolt::gtk
