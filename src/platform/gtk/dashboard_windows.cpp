/*
 * Answers a page's request for a new window by refusing it, opening it, or holding its view until
 * an address is known. An accepted request yields a view with one raw reference, which either
 * showWindow or discardNow later takes over. A held view has an AwaitedWindow in its view state:
 * "ready-to-show" and "close" then only update that record or let the view go, and
 * decideAwaitedNavigation settles its fate. The list of counted views feeds the window count back
 * into each decision.
 */
#include "platform/gtk/dashboard_windows.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "core/dashboard_origin.hpp"
#include "core/notices/notice.hpp"
#include "core/product.hpp"
#include "platform/gtk/main_window.hpp"
#include "platform/gtk/view_state.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {

/// A blank window waiting for its address.
struct AwaitedWindow {
  AwaitedWindow() = default;
  // GObject keeps the address of an initialised GWeakRef, so the struct must stay where it was
  // allocated.
  AwaitedWindow(const AwaitedWindow&) = delete;
  AwaitedWindow& operator=(const AwaitedWindow&) = delete;
  ~AwaitedWindow() { g_weak_ref_clear(&opener); }

  GWeakRef opener{};  ///< whose notice a dropped address goes to
  bool readyToShow = false;
  bool dropped = false;  ///< let go of: it never gets a window
};

void PartDeleter::operator()(AwaitedWindow* part) const { delete part; }

namespace {

std::vector<WebKitWebView*>& counted() {
  static std::vector<WebKitWebView*> views;
  return views;
}

// Each view made for a page's window carries one reference of ours from "create" on, until its
// window takes it (showWindow) or the view is let go (discard).
void showWindow(WebKitWebView* view) {
  // Takes over the reference released in windowView, so this may run only once for a view; the
  // early return below drops the view with it.
  GObjectPtr<WebKitWebView> owned(view);
  const core::AppContext& context = *viewState(view).context;
  auto* app = GTK_APPLICATION(g_application_get_default());
  if (!app) return;
  auto made = createMainWindow(app, std::move(owned), context.mainWindow(), context);
  if (!made)
    g_printerr("%s: a new window could not be made: %s\n",
               std::string(core::product::kProgramName).c_str(), made.error().c_str());
}

gboolean discardNow(gpointer data) {
  GObjectPtr<WebKitWebView> owned(static_cast<WebKitWebView*>(data));
  // The column of the window's bars that createWindowView made the view's parent.
  GtkWidget* column = gtk_widget_get_parent(GTK_WIDGET(owned.get()));
  if (column) {
    // Sinking takes over the column's floating reference if no container has done so. The column
    // can then be destroyed and freed here, while `owned` keeps the view alive until this function
    // returns.
    g_object_ref_sink(column);
    gtk_widget_destroy(column);
    g_object_unref(column);
  }
  return G_SOURCE_REMOVE;
}

// Let go of a view that never got a window, once the engine's signal that led here returns.
void discard(WebKitWebView* view) { g_idle_add(discardNow, view); }

void onReadyToShow(WebKitWebView* view, gpointer) {
  if (AwaitedWindow* awaited = viewState(view).awaited.get()) {
    // Only noted while the address is pending; decideAwaitedNavigation shows the window later if
    // the address is accepted.
    awaited->readyToShow = !awaited->dropped;
    return;
  }
  showWindow(view);
}

// The page's window.close(): a shown window closes as if by its close button; a held one goes.
void onClose(WebKitWebView* view, gpointer) {
  if (AwaitedWindow* awaited = viewState(view).awaited.get()) {
    // Each discard gives up the view's single reference, so the flag keeps a second close, or a
    // close after a refused address, from queuing another.
    if (!awaited->dropped) discard(view);
    awaited->dropped = true;
    return;
  }
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a widget outside any window, GTK returns its topmost ancestor, which need not be a window.
  if (GTK_IS_WINDOW(top)) gtk_window_close(GTK_WINDOW(top));
}

GtkWidget* windowView(WebKitWebView* opener, bool awaitAddress) {
  const core::AppContext& context = *viewState(opener).context;
  auto made =
      createWindowView(webkit_web_view_get_context(opener), context.mainWindow(), context, opener);
  if (!made) {
    g_printerr("%s: a new window could not be made: %s\n",
               std::string(core::product::kProgramName).c_str(), made.error().c_str());
    return nullptr;
  }
  WebKitWebView* view = made.value().release();  // ours until showWindow or discard
  if (awaitAddress) {
    auto* awaited = new AwaitedWindow;
    // Weak, so a held window does not keep its opener alive.
    g_weak_ref_init(&awaited->opener, opener);
    viewState(view).awaited.reset(awaited);
  }
  g_signal_connect(view, "ready-to-show", G_CALLBACK(onReadyToShow), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(onClose), nullptr);
  return GTK_WIDGET(view);
}

GtkWidget* onCreate(WebKitWebView* opener, WebKitNavigationAction* action, gpointer) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool gesture = webkit_navigation_action_is_user_gesture(action);
  // A null return tells the engine that no window is made; only Notice also informs the opener's
  // user.
  switch (core::decideNewWindow({uri ? uri : "", gesture}, newWindowRules(opener))) {
    case core::NewWindowAnswer::Drop: return nullptr;
    case core::NewWindowAnswer::Notice: reportNewWindow(opener, uri, gesture); return nullptr;
    case core::NewWindowAnswer::Open: return windowView(opener, false);
    case core::NewWindowAnswer::AwaitAddress: return windowView(opener, true);
  }
  return nullptr;
}

}  // namespace

// The list owns no references; removal on "destroy" keeps dead pointers out of it.
void countWindowView(WebKitWebView* view) {
  counted().push_back(view);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* gone, gpointer) {
                     auto& views = counted();
                     views.erase(std::remove(views.begin(), views.end(), WEBKIT_WEB_VIEW(gone)),
                                 views.end());
                   }),
                   nullptr);
}

// This is the live list, so a loop over it must not create or destroy counted views.
const std::vector<WebKitWebView*>& windowViews() { return counted(); }

core::NewWindowRules newWindowRules(WebKitWebView* view) {
  const core::AppContext* context = viewState(view).context;
  // A view without a context gets no dashboard windows.
  return {.dashboardWindows = context && context->config.app.dashboardWindows,
          .dashboardOrigin = core::kDashboardOrigin,
          .windowsOpen = counted().size()};
}

void installNewWindows(WebKitWebView* view) {
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
}

std::optional<core::NavigationAnswer> decideAwaitedNavigation(WebKitWebView* view,
                                                              const char* uri) {
  ViewState& state = viewState(view);
  if (!state.awaited) return std::nullopt;
  // The discard runs from an idle callback, so the page can still navigate before then; such
  // attempts get no second notice.
  if (state.awaited->dropped) return core::NavigationAnswer::Ignore;
  switch (core::decideAwaitedAddress(uri ? uri : "", newWindowRules(view))) {
    // Still no deciding address: the navigation goes on and the view stays held.
    case core::NewWindowAnswer::AwaitAddress: return core::NavigationAnswer::Allow;
    case core::NewWindowAnswer::Open: {
      // The two events can come in either order. If the engine was ready first, the window is
      // shown here; otherwise the cleared record lets the later "ready-to-show" show it. The flag
      // is read before reset() deletes the record.
      const bool ready = state.awaited->readyToShow;
      state.awaited.reset();
      if (ready) showWindow(view);
      return core::NavigationAnswer::Allow;
    }
    case core::NewWindowAnswer::Drop:
    case core::NewWindowAnswer::Notice: break;
  }
  // Yields a strong reference, released below, or null when the opener is gone; the address is
  // then dropped without a notice.
  if (auto* opener = static_cast<WebKitWebView*>(g_weak_ref_get(&state.awaited->opener))) {
    reportNewWindow(opener, uri, true);
    g_object_unref(opener);
  }
  // The record stays in place with this flag set, so signals arriving before the idle callback
  // neither show the view nor discard it twice.
  state.awaited->dropped = true;
  discard(view);
  return core::NavigationAnswer::Ignore;
}

void reportNewWindow(WebKitWebView* opener, const char* uri, bool userGesture) {
  core::DroppedRequest dropped;
  dropped.kind = core::DroppedKind::NewWindow;
  dropped.userGesture = userGesture;
  // The address may be null, which a std::string cannot be assigned from.
  dropped.url = uri ? uri : "";
  reportDroppedRequest(opener, dropped);
}

}  // namespace mirvolt::gtk
