// Carries out core::NoticeController's answers on GTK: the notice in a NoticeBar, each timer a
// GLib timeout, loads through the web view, the failure's line with g_printerr, an address for
// the browser through g_app_info_launch_default_for_uri. GNetworkMonitor reports the network's
// return. Traced with g_debug in the "mirvolt" log domain.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/window_notices.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "core/dashboard_origin.hpp"
#include "core/notices/recovery.hpp"
#include "core/product.hpp"
#include "core/text/app_origin.hpp"
#include "platform/gtk/frame_watch.hpp"
#include "platform/gtk/gerror_result.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

// A failure is only written to standard error; the caller is not told.
void openInBrowser(const std::string& url) {
  const auto opened = withGError([&](GError** error) {
    return g_app_info_launch_default_for_uri(url.c_str(), nullptr, error);
  });
  if (!opened)
    g_printerr("%s could not open the address in the browser: %s\n",
               std::string(core::product::kName).c_str(), opened.error().c_str());
}

// The file's folder in the desktop's file manager: the file selected where the desktop offers the
// file managers' common interface, the folder opened otherwise.
void showInFolder(const std::string& path) {
  // GLib makes a URI from an absolute path only; for a relative one this is null and nothing is
  // shown.
  const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return;
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    const char* uris[] = {uri.get(), nullptr};
    const GVariantPtr reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr));
    g_object_unref(bus);
    if (reply) return;
  }
  const GCharPtr folder(g_path_get_dirname(path.c_str()));
  const GCharPtr folderUri(g_filename_to_uri(folder.get(), nullptr, nullptr));
  if (folderUri) openInBrowser(folderUri.get());
}

}  // namespace

// Defined here, where WindowNotices is a complete type and its destructor is known.
void PartDeleter::operator()(WindowNotices* part) const { delete part; }

// The user data of one GLib timeout. GLib frees it through the source's destroy function, whether
// the timer fired or was removed. The pointer to the notices is not owned; the destructor keeps it
// valid by removing the timers still running.
struct WindowNotices::TimerCall {
  WindowNotices* notices;
  core::TimerId id;
};

// The answer to an ended web content process, waiting for the main loop.
struct WindowNotices::PendingEffects {
  GObjectPtr<WebKitWebView> view;  // a reference of its own, which keeps the notices too
  WindowNotices* notices;
  core::NoticeEffects effects;
};

WindowNotices::WindowNotices(GtkBox* column, WebKitWebView* view)
    : view_(view),
      bar_(column),
      controller_(std::string(core::kDashboardOrigin), std::string(core::kAppOrigin)),
      monitor_(g_network_monitor_get_default()) {
  // The signal reports changes only, so the controller is first told the present state. This
  // already runs effects, which is why the view, the bar, the controller and the monitor must be
  // initialized before the body.
  onNetworkAvailable(g_network_monitor_get_network_available(monitor_));
  monitorHandler_ =
      g_signal_connect(monitor_, "network-changed", G_CALLBACK(onNetworkChanged), this);
}

// The monitor belongs to the process and outlives this object, so a handler left connected would
// be called with a dangling pointer. The same holds for the timers; a fired one has already taken
// itself out of timers_, so no source is removed twice.
WindowNotices::~WindowNotices() {
  g_signal_handler_disconnect(monitor_, monitorHandler_);
  for (const auto& [id, source] : timers_) g_source_remove(source);
}

void WindowNotices::onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self) {
  static_cast<WindowNotices*>(self)->onNetworkAvailable(available);
}

gboolean WindowNotices::onPendingEffects(gpointer data) {
  auto* pending = static_cast<PendingEffects*>(data);
  // The struct is freed only after this function has returned, so the view, and with it the
  // notices, stays alive during run() even if this is its last reference.
  pending->notices->run(pending->effects);
  return G_SOURCE_REMOVE;
}

gboolean WindowNotices::onTimerFired(gpointer data) {
  auto* call = static_cast<TimerCall*>(data);
  WindowNotices* self = call->notices;
  const core::TimerId id = call->id;
  // The entry goes before the controller is asked, since its answer may start a timer under the
  // same id: erasing afterwards would drop the new timer's entry, and neither CancelTimer nor the
  // destructor could then find its source.
  self->timers_.erase(id);
  self->run(self->controller_.onTimer(id));
  return G_SOURCE_REMOVE;
}

void WindowNotices::showStoppedPage() {
  // A document of its own, not on the app-local origin: no asset and no page script, so
  // nothing that could fail again; the bridge's scripts are injected as into any top-level
  // document, and its requests are classed as remote and refused.
  onNextTopLevelFinish(view_, [](WebKitWebView*) { g_debug("stopped page shown"); });
  webkit_web_view_load_html(view_, core::stoppedPageHtml().c_str(), nullptr);
}

// Carries out the effects in the order the controller gave them. The chain has no final else, so a
// new kind of effect compiles without a branch here but does nothing.
void WindowNotices::run(const core::NoticeEffects& effects) {
  for (const core::NoticeEffect& effect : effects) {
    std::visit(
        [this](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, core::ShowNotice>) {
            // The button's action goes back to the controller, and its answer comes through run()
            // again.
            bar_.show(e.notice, [this] { run(controller_.onNoticeAction()); });
          } else if constexpr (std::is_same_v<E, core::HideNotice>) {
            bar_.hide();
          } else if constexpr (std::is_same_v<E, core::StartTimer>) {
            // Maps the controller's id to GLib's source id, which CancelTimer and the destructor
            // need to stop the timer.
            timers_[e.id] = g_timeout_add_full(
                G_PRIORITY_DEFAULT, static_cast<guint>(e.delay.count()), onTimerFired,
                new TimerCall{this, e.id}, [](gpointer p) { delete static_cast<TimerCall*>(p); });
          } else if constexpr (std::is_same_v<E, core::CancelTimer>) {
            // A timer that has already fired has no entry any more, so a late cancel does nothing.
            if (const auto it = timers_.find(e.id); it != timers_.end()) {
              g_source_remove(it->second);
              timers_.erase(it);
            }
          } else if constexpr (std::is_same_v<E, core::LoadHostPage>) {
            webkit_web_view_load_uri(view_, std::string(core::kAppRootUrl).c_str());
          } else if constexpr (std::is_same_v<E, core::ShowStoppedPage>) {
            showStoppedPage();
          } else if constexpr (std::is_same_v<E, core::WriteStandardError>) {
            g_printerr("%s\n", e.line.c_str());
          } else if constexpr (std::is_same_v<E, core::OpenAddressInBrowser>) {
            openInBrowser(e.url);
          } else if constexpr (std::is_same_v<E, core::ShowFileInFolder>) {
            showInFolder(e.path);
          } else if constexpr (std::is_same_v<E, core::TraceLine>) {
            g_debug("%s", e.line.c_str());
          }
        },
        effect);
  }
}

void WindowNotices::onTopDocumentCommitted(bool hostPageOnTop) {
  run(controller_.onTopDocumentCommitted(hostPageOnTop));
}

void WindowNotices::onFrameResponse(const core::FrameResponse& response) {
  run(controller_.onFrameResponse(response));
}

void WindowNotices::onFrameFinished() { run(controller_.onFrameFinished()); }

void WindowNotices::onFrameFailed(const core::FrameLoadReport& failure) {
  run(controller_.onFrameFailed(failure));
}

void WindowNotices::onFrameAnswered() { run(controller_.onFrameAnswered()); }

void WindowNotices::onWebProcessGone(core::WebProcessEnd why) {
  // Only the carrying out waits: the controller is asked while the struct is built, so events that
  // arrive before the main loop gets here already meet its new state. G_PRIORITY_DEFAULT puts the
  // source ahead of GLib's usual idle work, such as redrawing.
  g_idle_add_full(
      G_PRIORITY_DEFAULT, onPendingEffects,
      new PendingEffects{GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref(view_))), this,
                         controller_.onWebProcessGone(why)},
      [](gpointer p) { delete static_cast<PendingEffects*>(p); });
}

void WindowNotices::onNetworkAvailable(bool available) {
  run(controller_.onNetworkAvailable(available));
}

void WindowNotices::onDroppedRequest(const core::DroppedRequest& request) {
  run(controller_.onDroppedRequest(request));
}

void WindowNotices::onDialogOpened() { run(controller_.onDialogOpened()); }

void WindowNotices::onDialogClosed() { run(controller_.onDialogClosed()); }

void WindowNotices::onDownloadNotice(core::Notice notice) {
  run(controller_.onDownloadNotice(std::move(notice)));
}

void installWindowNotices(GtkBox* column, WebKitWebView* view) {
  auto* n = new WindowNotices(column, view);
  // The view's state takes ownership. The callbacks registered below keep the plain pointer `n`,
  // so they must not be called once the state has let go of it.
  viewState(view).notices.reset(n);
  watchFrameDocument(view, std::string(core::kDashboardStartAddress),
                     {[n](const core::FrameResponse& response) { n->onFrameResponse(response); },
                      [n] { n->onFrameFinished(); },
                      [n](const core::FrameLoadReport& failure) { n->onFrameFailed(failure); },
                      [n] { n->onFrameAnswered(); }});
  onTopLevelCommit(view, [n](WebKitWebView*, const core::OnTop& top) {
    // Any top document other than the host page is reported as false.
    n->onTopDocumentCommitted(top.document == core::TopDocument::HostPage);
  });
}

WindowNotices* windowNoticesOf(WebKitWebView* view) { return viewState(view).notices.get(); }

void reportDroppedRequest(WebKitWebView* view, const core::DroppedRequest& request) {
  if (WindowNotices* n = windowNoticesOf(view)) n->onDroppedRequest(request);
}

}  // namespace mirvolt::gtk
