// HTTP sign-in challenges: only the dashboard framed by the host page may show the engine's
// dialog (core::decideAuthentication); any other is answered without credentials. The window's
// notices hear of the dialog while it is open (page_dialogs.hpp).
#define G_LOG_DOMAIN "mirvolt"
#include "core/dashboard_origin.hpp"
#include "core/web_view/policy_trace.hpp"
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_dialogs.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

gboolean onAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  const SecurityOriginPtr origin(webkit_authentication_request_get_security_origin(request));
  const char* scheme = origin ? webkit_security_origin_get_protocol(origin.get()) : nullptr;
  const char* host = origin ? webkit_security_origin_get_host(origin.get()) : nullptr;
  const std::string& committed = viewState(view).committedUri;
  core::AuthenticationRequest facts;
  facts.scheme = scheme ? scheme : "";
  facts.host = host ? host : "";
  facts.port = origin ? webkit_security_origin_get_port(origin.get()) : 0;
  facts.topLevelUri = committed;
  const auto answer = core::decideAuthentication(facts, core::kDashboardOrigin);
  g_debug("%s", core::signInTrace(facts, answer).c_str());
  if (answer == core::AuthenticationAnswer::EngineDefault) {
    watchPageDialog(view, G_OBJECT(request), DialogPlace::InView, {"authenticated", "cancelled"});
    return FALSE;
  }
  // No credential: the load goes on and shows the server's own answer. (Cancelling would stop
  // the frame's load altogether, leaving it without even a load event.)
  webkit_authentication_request_authenticate(request, nullptr);
  return TRUE;
}

}  // namespace

void installSignInPolicy(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(onAuthenticate), nullptr);
}

}  // namespace mirvolt::gtk
