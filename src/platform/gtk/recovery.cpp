// The web view's "web-process-terminated" signal, fed to the view's notices, whose controller
// decides the recovery (core::NoticeController, core::WebProcessRecovery). The engine starts a
// new web content process for the next load by itself. A view without notices (the readiness
// check's) is left as it is.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/recovery.hpp"

#include "core/notices/recovery.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

core::WebProcessEnd endOf(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return core::WebProcessEnd::Crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return core::WebProcessEnd::ExceededMemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return core::WebProcessEnd::TerminatedByShell;
  }
  return core::WebProcessEnd::Crashed;
}

void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer) {
  if (WindowNotices* notices = windowNoticesOf(view)) notices->onWebProcessGone(endOf(reason));
}

}  // namespace

void installRecovery(WebKitWebView* webView) {
  g_signal_connect(webView, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), nullptr);
}

}  // namespace mirvolt::gtk
