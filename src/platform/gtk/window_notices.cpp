// Carries out the core's notice and retry decisions on GTK. A failed frame document shows the
// failure notice and writes its line to standard error (once per cause, until the dashboard
// loads); a planned try is a GLib timer that loads the host page again, a second timer counts
// the notice's seconds down, and GNetworkMonitor's report that the network is back starts a
// planned try at once. A frame document that has not answered a while after the host page
// committed shows the waiting notice until it answers. Traced with g_debug in the "mirvolt"
// log domain.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/window_notices.hpp"

#include <optional>
#include <string>

#include "core/dashboard_origin.hpp"
#include "core/notices/retry_policy.hpp"
#include "core/text/app_origin.hpp"
#include "platform/gtk/frame_watch.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/notice_bar.hpp"

namespace mirvolt::gtk {
namespace {

constexpr const char* kNoticesKey = "mirvolt-window-notices";

struct WindowNotices {
  WindowNotices(GtkOverlay* overlay, WebKitWebView* v) : view(v), bar(overlay) {}
  ~WindowNotices();

  WebKitWebView* view;
  NoticeBar bar;
  core::FrameRetry retry;
  std::optional<core::FrameCause> cause;    // while the failure notice is up
  std::optional<core::FrameCause> written;  // the cause last written to standard error
  guint tryTimer = 0;
  guint tickTimer = 0;
  guint waitTimer = 0;        // from the host page's commit until the frame document answers
  bool waitingShown = false;  // the waiting notice is the one on screen
  GNetworkMonitor* monitor = nullptr;
  gulong monitorHandler = 0;
  bool networkAvailable = true;
};

void clearSource(guint& id) {
  if (id) g_source_remove(id);
  id = 0;
}

WindowNotices::~WindowNotices() {
  clearSource(tryTimer);
  clearSource(tickTimer);
  clearSource(waitTimer);
  if (monitor && monitorHandler) g_signal_handler_disconnect(monitor, monitorHandler);
}

void showFailure(WindowNotices* n);

void startTry(WindowNotices* n) {
  clearSource(n->tryTimer);
  clearSource(n->tickTimer);
  g_debug("loading the host page again");
  showFailure(n);
  webkit_web_view_load_uri(n->view, std::string(core::kAppRootUrl).c_str());
}

void onTryAgain(WindowNotices* n) {
  if (n->retry.onTryAgain()) startTry(n);
}

void showFailure(WindowNotices* n) {
  if (!n->cause) return;
  n->waitingShown = false;
  n->bar.show(core::failureNotice(*n->cause, core::kDashboardOrigin, n->retry),
              [n] { onTryAgain(n); });
}

gboolean onTryTimer(gpointer data) {
  auto* n = static_cast<WindowNotices*>(data);
  n->tryTimer = 0;
  if (n->retry.onTimer()) startTry(n);
  return G_SOURCE_REMOVE;
}

gboolean onTick(gpointer data) {
  auto* n = static_cast<WindowNotices*>(data);
  if (!n->retry.untilNextTry()) {
    n->tickTimer = 0;
    return G_SOURCE_REMOVE;
  }
  showFailure(n);
  return G_SOURCE_CONTINUE;
}

void onFailed(WindowNotices* n, const core::FrameCause& cause) {
  const std::string text = core::frameFailureText(cause, core::kDashboardOrigin);
  if (n->written != cause) {
    g_printerr("%s\n", text.c_str());
    n->written = cause;
  }
  n->cause = cause;
  clearSource(n->tryTimer);
  clearSource(n->tickTimer);
  if (const auto delay = n->retry.onFailed(core::retriesByItself(cause))) {
    // A little past the planned time, so the core finds it due.
    n->tryTimer = g_timeout_add(static_cast<guint>(delay->count() * 1000 + 10), onTryTimer, n);
    n->tickTimer = g_timeout_add_seconds(1, onTick, n);
    g_debug("next try in %llds", static_cast<long long>(delay->count()));
  }
  showFailure(n);
}

void endFailure(WindowNotices* n) {
  n->retry.onLoaded();
  n->written.reset();
  clearSource(n->tryTimer);
  clearSource(n->tickTimer);
  if (n->cause) {
    n->cause.reset();
    n->bar.hide();
  }
}

gboolean onWaitTimer(gpointer data) {
  auto* n = static_cast<WindowNotices*>(data);
  n->waitTimer = 0;
  // A try after a failure is already named by the failure notice.
  if (!n->cause) {
    g_debug("waiting for the dashboard's answer");
    n->bar.show(core::waitingNotice(core::kDashboardOrigin), nullptr);
    n->waitingShown = true;
  }
  return G_SOURCE_REMOVE;
}

void stopWaiting(WindowNotices* n) {
  clearSource(n->waitTimer);
  if (n->waitingShown) {
    n->waitingShown = false;
    n->bar.hide();
  }
}

void startWaiting(WindowNotices* n) {
  stopWaiting(n);
  n->waitTimer =
      g_timeout_add_seconds(static_cast<guint>(core::kWaitingNoticeAfter.count()), onWaitTimer, n);
}

void onFrameReport(WindowNotices* n, const core::FrameLoadReport& report) {
  if (const auto cause = core::diagnoseFrameLoad(report, core::kAppOrigin)) {
    onFailed(n, *cause);
  } else if (!report.networkError) {
    g_debug("dashboard frame document shown");
    endFailure(n);
  }
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // Another document on top (a top-level navigation) has no dashboard frame: nothing to retry.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* n = static_cast<WindowNotices*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && core::isAppLocalUrl(uri)) {
    startWaiting(n);
  } else {
    stopWaiting(n);
    endFailure(n);
  }
}

void onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer data) {
  auto* n = static_cast<WindowNotices*>(data);
  const bool cameBack = available && !n->networkAvailable;
  n->networkAvailable = available;
  if (cameBack && n->retry.onNetworkBack()) {
    g_debug("the network is back");
    startTry(n);
  }
}

void openInBrowser(const std::string& url) {
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
    const GErrorPtr error(raw);
    g_printerr("Mirvolt could not open the address in the browser: %s\n", error->message);
  }
}

}  // namespace

void installWindowNotices(GtkOverlay* overlay, WebKitWebView* view) {
  auto* n = new WindowNotices(overlay, view);
  g_object_set_data_full(G_OBJECT(view), kNoticesKey, n,
                         [](gpointer p) { delete static_cast<WindowNotices*>(p); });
  watchFrameDocument(
      view, std::string(core::kDashboardOrigin) + "/",
      [n](const core::FrameLoadReport& report) { onFrameReport(n, report); },
      [n] { stopWaiting(n); });
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), n);
  n->monitor = g_network_monitor_get_default();
  n->networkAvailable = g_network_monitor_get_network_available(n->monitor);
  n->monitorHandler =
      g_signal_connect(n->monitor, "network-changed", G_CALLBACK(onNetworkChanged), n);
}

void reportDroppedRequest(WebKitWebView* view, const core::DroppedRequest& request) {
  auto* n = static_cast<WindowNotices*>(g_object_get_data(G_OBJECT(view), kNoticesKey));
  if (!n) return;
  const auto notice = core::droppedRequestNotice(request, n->cause.has_value());
  if (!notice) return;
  const std::string url = notice->actionUrl;
  n->waitingShown = false;
  n->bar.show(*notice, [n, url] {
    // Only the user's click on the notice hands the address on.
    n->bar.hide();
    openInBrowser(url);
  });
}

}  // namespace mirvolt::gtk
