// The Fullscreen API exists only while the committed top-level document is the host page: a
// page's request elsewhere fails as in a browser that has it turned off. The enter-fullscreen
// handler is the second line: returning TRUE stops the engine from making the window full
// screen. The menu's Toggle Full Screen acts on the window directly and never comes here.
#define G_LOG_DOMAIN "mirvolt"
#include "core/web_view/policy_trace.hpp"
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

void offerFullscreenApi(WebKitWebView* view, const core::OnTop&) {
  webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view),
                                        core::allowPageFullscreen(viewState(view).committedUri));
}

gboolean onEnterFullscreen(WebKitWebView* view, gpointer) {
  const std::string& committed = viewState(view).committedUri;
  const bool allowed = core::allowPageFullscreen(committed);
  g_debug("%s", core::pageFullscreenTrace(allowed, committed).c_str());
  return allowed ? FALSE : TRUE;
}

}  // namespace

void installPageFullscreen(WebKitWebView* view) {
  onTopLevelCommit(view, offerFullscreenApi);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(onEnterFullscreen), nullptr);
}

}  // namespace mirvolt::gtk
