// The web view's "web-process-terminated" signal, answered by core::WebProcessRecovery. The
// engine starts a new web content process for the next load by itself; the load is made from
// the main loop once the signal has returned, since the view is still tearing down the old
// process while it emits. Traced with g_debug in the "mirvolt" log domain (standard error, when
// G_MESSAGES_DEBUG names it).
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/recovery.hpp"

#include <string>

#include "core/notices/recovery.hpp"
#include "core/text/app_origin.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk {
namespace {

constexpr const char* kRecoveryKey = "mirvolt-recovery";

struct PendingLoad {
  GObjectPtr<WebKitWebView> view;  // a reference of its own until the load is made
  core::RecoveryAction action;
};

core::WebProcessEnd endOf(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return core::WebProcessEnd::Crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return core::WebProcessEnd::ExceededMemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return core::WebProcessEnd::TerminatedByShell;
  }
  return core::WebProcessEnd::Crashed;
}

// Traces the stopped page once it is on screen, then lets go.
void onStoppedPageLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_debug("stopped page shown");
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(onStoppedPageLoad),
                                       nullptr);
}

gboolean loadNow(gpointer data) {
  auto* pending = static_cast<PendingLoad*>(data);
  if (pending->action == core::RecoveryAction::ReloadHostPage) {
    webkit_web_view_load_uri(pending->view.get(), std::string(core::kAppRootUrl).c_str());
  } else {
    // A document of its own, not on the app-local origin: no asset and no page script, so
    // nothing that could fail again; the bridge's scripts are injected as into any top-level
    // document, and its requests are classed as remote and refused.
    g_signal_connect(pending->view.get(), "load-changed", G_CALLBACK(onStoppedPageLoad), nullptr);
    webkit_web_view_load_html(pending->view.get(), core::stoppedPageHtml().c_str(), nullptr);
  }
  return G_SOURCE_REMOVE;
}

void freePending(gpointer data) { delete static_cast<PendingLoad*>(data); }

void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  auto* recovery = static_cast<core::WebProcessRecovery*>(data);
  const core::WebProcessEnd why = endOf(reason);
  const core::RecoveryAction action = recovery->onEnded(why);
  const std::string_view what = core::webProcessEndName(why);
  switch (action) {
    case core::RecoveryAction::Nothing:
      g_debug("web process %.*s; nothing to do", static_cast<int>(what.size()), what.data());
      return;
    case core::RecoveryAction::ReloadHostPage:
      g_debug("web process %.*s; reloading the host page (restart %zu of %zu within %llds)",
              static_cast<int>(what.size()), what.data(), recovery->recentRestarts(),
              core::WebProcessRecovery::kMaxRestarts,
              static_cast<long long>(core::WebProcessRecovery::kWindow.count()));
      break;
    case core::RecoveryAction::ShowStopped:
      g_debug("web process %.*s; showing the stopped page", static_cast<int>(what.size()),
              what.data());
      break;
  }
  g_idle_add_full(
      G_PRIORITY_DEFAULT, loadNow,
      new PendingLoad{GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref(view))), action},
      freePending);
}

}  // namespace

void installRecovery(WebKitWebView* webView) {
  auto* recovery = new core::WebProcessRecovery();
  g_object_set_data_full(G_OBJECT(webView), kRecoveryKey, recovery,
                         [](gpointer d) { delete static_cast<core::WebProcessRecovery*>(d); });
  g_signal_connect(webView, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), recovery);
}

}  // namespace mirvolt::gtk
