#include "platform/gtk/main_window.hpp"

#include <memory>
#include <string>
#include <utility>

#include "core/appearance/appearance.hpp"
#include "core/dashboard_origin.hpp"
#include "core/program/startup_trace.hpp"
#include "core/text/app_origin.hpp"
#include "platform/gtk/cookie_policy.hpp"
#include "platform/gtk/dashboard_windows.hpp"
#include "platform/gtk/desktop_appearance.hpp"
#include "platform/gtk/first_click.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/icon.hpp"
#include "platform/gtk/key_router.hpp"
#include "platform/gtk/local_storage.hpp"
#include "platform/gtk/menu_bar.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/quit_handshake.hpp"
#include "platform/gtk/site_bar.hpp"
#include "platform/gtk/view_state.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/web_view.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

int toPixels(double logical) { return static_cast<int>(logical + 0.5); }

// The start-up trace's last steps: the host page's first commit and load (commits before the
// first load has finished are all marked, as each is a step of the start).
void traceFirstLoad(WebKitWebView* view) {
  auto loaded = std::make_shared<bool>(false);
  onTopLevelCommit(view, [loaded](WebKitWebView*, const core::OnTop&) {
    if (!*loaded) core::trace::mark("host-page-committed");
  });
  onNextTopLevelFinish(view, [loaded](WebKitWebView*) {
    *loaded = true;
    core::trace::mark("host-page-loaded");
  });
}

void setWindowIcon(GtkWindow* window, const core::Icon& icon) {
  if (const auto pixbuf = pixbufFromIcon(icon)) gtk_window_set_icon(window, pixbuf.get());
}

// The host page's load starts before the menu is built and the window shown, so the web
// process starts while the rest of the window is made. It waits (briefly) for the desktop's first
// colour-scheme answer only, so that the page starts in the desktop's theme and asks for the
// window's theme once rather than twice; that answer is usually in by now, and then the load
// starts at once. The third-party cookie rules are loaded (or made) meanwhile, which needs the
// event loop: until they are in place every navigation but the host page's own waits
// (core::waitsForCookieRules), so the dashboard's frame never loads without them.
void startHostPageLoad(WebKitWebView* view, const core::AppContext& context) {
  viewState(view).awaitingCookieRules.emplace();
  GCharPtr filters(g_build_filename(g_get_user_data_dir(), context.config.identifier.c_str(),
                                    "content-filters", nullptr));
  g_object_ref(view);
  installCookieRules(view, filters.get(), core::kDashboardOrigin, [view] {
    core::trace::mark("cookie-rules-settled");
    releaseCookieRuleWait(view);
    g_object_unref(view);
  });
  g_object_ref(view);
  afterFirstDesktopAnswer(core::appearance::kFirstAnswerWait, [view] {
    // The record's page ("index.html") is the root of the app-local origin, which the asset
    // table answers with the host page.
    webkit_web_view_load_uri(view, std::string(core::kAppRootUrl).c_str());
    core::trace::mark("load-started");
    g_object_unref(view);
  });
}

}  // namespace

core::Result<GObjectPtr<WebKitWebView>> createWindowView(WebKitWebContext* webContext,
                                                         const core::WindowConfig& record,
                                                         const core::AppContext& context,
                                                         WebKitWebView* opener) {
  auto made = createWebView(webContext, record, context, opener);
  if (!made) return core::Error{"creating the web view failed: " + made.error()};
  GObjectPtr<WebKitWebView> owned = std::move(made).value();
  WebKitWebView* view = owned.get();
  // The window's own bars, outside the page, each in a strip of its own above the web view: the
  // site bar (off the host page) and the notice. The notices watch the dashboard frame's
  // document from the first load on, which may start before the window is made.
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), installSiteBar(view), FALSE, FALSE, 0);
  installWindowNotices(GTK_BOX(column), view);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
  countWindowView(view);
  return owned;
}

core::Result<GObjectPtr<WebKitWebView>> createHostView(WebKitWebContext* webContext,
                                                       const core::WindowConfig& record,
                                                       const core::AppContext& context) {
  MIRVOLT_TRY(GObjectPtr<WebKitWebView> owned, createWindowView(webContext, record, context));
  core::trace::mark("web-view");
  // Only the first window's view: page windows share its content manager, and with it the
  // storage script and its handler.
  installLocalStorage(owned.get(), userDataFolders(context).data);
  traceFirstLoad(owned.get());
  startHostPageLoad(owned.get(), context);
  return owned;
}

core::Result<MainWindow> createMainWindow(GtkApplication* app, GObjectPtr<WebKitWebView> view,
                                          const core::WindowConfig& record,
                                          const core::AppContext& context) {
  // The window's class and icon name are the identifier's (core::run); its pixels come from
  // the compiled-in icon.
  UnplacedWidget window(gtk_application_window_new(app));
  GtkWindow* gwindow = GTK_WINDOW(window.get());
  gtk_window_set_title(gwindow, record.title.c_str());
  gtk_window_set_resizable(gwindow, record.resizable);
  gtk_window_set_deletable(gwindow, record.closable);
  gtk_window_set_decorated(gwindow, record.decorations);
  gtk_window_set_accept_focus(gwindow, record.focusable);
  gtk_window_set_keep_above(gwindow, record.alwaysOnTop);
  gtk_window_set_keep_below(gwindow, record.alwaysOnBottom);
  gtk_window_set_skip_taskbar_hint(gwindow, record.skipTaskbar);
  if (record.center) gtk_window_set_position(gwindow, GTK_WIN_POS_CENTER);
  setWindowIcon(gwindow, context.defaultWindowIcon);
  installFirstClickGuard(gwindow, view.get(), record.acceptFirstMouse);
  watchInputForPrinting(view.get());

  GtkWidget* viewWidget = GTK_WIDGET(view.get());
  // The minimum belongs to the web view, the area the page sees as its viewport; the menu bar
  // comes on top of it, so the window's own minimum is the web view's plus the bar.
  if (record.minWidth || record.minHeight)
    gtk_widget_set_size_request(viewWidget, toPixels(record.minWidth.value_or(-1)),
                                toPixels(record.minHeight.value_or(-1)));
  gtk_widget_set_hexpand(viewWidget, TRUE);
  gtk_widget_set_vexpand(viewWidget, TRUE);

  // Until the web view is in the window, a failure takes it off its column and lets it go.
  UnplacedWidget unplacedView(viewWidget);
  auto menu = buildMenuBar(app, gwindow, view.get(), context);
  if (!menu) return core::Error{"building the application menu failed: " + menu.error()};
  if (auto routed = installKeyRouter(gwindow, view.get()); !routed)
    return core::Error{"building the application menu failed: " + routed.error()};
  installQuitHandshake(app, gwindow, view.get());
  core::trace::mark("menu-built");

  // createHostView put the web view into the column that carries the window's bars, which
  // holds it from here on.
  GtkWidget* column = gtk_widget_get_parent(viewWidget);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), menu.value(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), column, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window.get()), box);
  unplacedView.release();

  gtk_widget_show_all(menu.value());
  int menuHeight = 0;
  gtk_widget_get_preferred_height(menu.value(), nullptr, &menuHeight);
  gtk_window_set_default_size(gwindow, toPixels(record.width),
                              toPixels(record.height) + menuHeight);
  if (record.maximized) gtk_window_maximize(gwindow);
  if (record.fullscreen) gtk_window_fullscreen(gwindow);

  if (record.visible) {
    gtk_widget_show_all(window.get());
    if (record.focus) gtk_window_present(gwindow);
    core::trace::mark("window-shown");
  }
  gtk_widget_grab_focus(viewWidget);
  window.release();  // the application holds its windows
  return MainWindow{gwindow, view.get()};
}

}  // namespace mirvolt::gtk
