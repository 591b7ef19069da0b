#include "platform/gtk/main_window.hpp"

#include <memory>
#include <string>

#include "platform/gtk/cookie_policy.hpp"
#include "platform/gtk/desktop_appearance.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/icon.hpp"
#include "platform/gtk/menu_bar.hpp"
#include "platform/gtk/web_view.hpp"
#include "platform/gtk/window_notices.hpp"
#include "shell/app_origin.hpp"
#include "shell/appearance.hpp"
#include "shell/dashboard_origin.hpp"
#include "shell/startup_trace.hpp"

namespace mirvolt::gtk {
namespace {

int to_pixels(double logical) { return static_cast<int>(logical + 0.5); }

// The start-up trace's last steps: the host page's first commit and load.
void on_first_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) shell::trace::mark("host-page-committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  shell::trace::mark("host-page-loaded");
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_load_changed),
                                       nullptr);
}

void set_window_icon(GtkWindow* window, const shell::Icon& icon) {
  if (GdkPixbuf* pixbuf = pixbufFromIcon(icon)) {
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
  }
}

// The host page's load starts before the menu is built and the window shown, so the web
// process starts while the rest of the window is made. It waits for two things, side by side:
// the third-party cookie rules, so no page is ever shown without them (loading the stored list
// takes a few milliseconds), and (briefly) the desktop's first colour-scheme answer, so the page
// starts in the desktop's theme and asks for the window's theme once rather than twice.
void start_host_page_load(WebKitWebView* view, const shell::AppContext& context) {
  g_object_ref(view);
  auto pending = std::make_shared<int>(2);
  auto one_done = [view, pending] {
    if (--*pending > 0) return;
    // The record's page ("index.html") is the root of the app-local origin, which the asset
    // table answers with the host page.
    webkit_web_view_load_uri(view, std::string(shell::kAppRootUrl).c_str());
    shell::trace::mark("load-started");
    g_object_unref(view);
  };
  GCharPtr filters(g_build_filename(g_get_user_data_dir(), context.config.identifier.c_str(),
                                    "content-filters", nullptr));
  installCookieRules(webkit_web_view_get_user_content_manager(view), filters.get(),
                     shell::kDashboardOrigin, one_done);
  afterFirstDesktopAnswer(shell::appearance::kFirstAnswerWait, one_done);
}

}  // namespace

shell::Result<WebKitWebView*> createHostView(WebKitWebContext* webContext,
                                            const shell::WindowConfig& record,
                                            const shell::AppContext& context) {
  auto made = createWebView(webContext, record, context);
  if (!made) return shell::Error{"creating the web view failed: " + made.error()};
  WebKitWebView* view = made.value();
  shell::trace::mark("web-view");
  // The window's notices lie over the web view, outside the page. They watch the dashboard
  // frame's document from the first load on, which may start before the window is made.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  installWindowNotices(GTK_OVERLAY(overlay), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_first_load_changed), nullptr);
  start_host_page_load(view, context);
  return view;
}

shell::Result<MainWindow> createMainWindow(GtkApplication* app, WebKitWebView* view,
                                           const shell::WindowConfig& record,
                                           const shell::AppContext& context) {
  // The desktop ties the window to the installed desktop entry and icon, both named after the
  // identifier: by the window's class (WM_CLASS on X11, the app id on Wayland when the
  // application is not registered on the bus), and by the icon name. Both are read when the
  // window is realised. Without them the class would follow the executable's file name. The
  // window's own pixels, set below, still come from the compiled-in icon.
  const char* identifier = context.config.identifier.c_str();
  g_set_prgname(identifier);
  gdk_set_program_class(identifier);
  gtk_window_set_default_icon_name(identifier);

  GtkWidget* window = gtk_application_window_new(app);
  GtkWindow* gwindow = GTK_WINDOW(window);
  gtk_window_set_title(gwindow, record.title.c_str());
  gtk_window_set_resizable(gwindow, record.resizable);
  gtk_window_set_deletable(gwindow, record.closable);
  gtk_window_set_decorated(gwindow, record.decorations);
  gtk_window_set_accept_focus(gwindow, record.focusable);
  gtk_window_set_keep_above(gwindow, record.alwaysOnTop);
  gtk_window_set_keep_below(gwindow, record.alwaysOnBottom);
  gtk_window_set_skip_taskbar_hint(gwindow, record.skipTaskbar);
  if (record.center) gtk_window_set_position(gwindow, GTK_WIN_POS_CENTER);
  set_window_icon(gwindow, context.defaultWindowIcon);

  GtkWidget* view_widget = GTK_WIDGET(view);
  // The minimum belongs to the web view, the area the page sees as its viewport; the menu bar
  // comes on top of it, so the window's own minimum is the web view's plus the bar.
  if (record.minWidth || record.minHeight)
    gtk_widget_set_size_request(view_widget, to_pixels(record.minWidth.value_or(-1)),
                                to_pixels(record.minHeight.value_or(-1)));
  gtk_widget_set_hexpand(view_widget, TRUE);
  gtk_widget_set_vexpand(view_widget, TRUE);

  auto menu = buildMenuBar(app, gwindow, view, context);
  if (!menu) {
    gtk_widget_destroy(view_widget);
    g_object_unref(view);
    gtk_widget_destroy(window);
    return shell::Error{"building the application menu failed: " + menu.error()};
  }
  shell::trace::mark("menu-built");

  // createHostView put the web view into the overlay that carries the window's notices.
  GtkWidget* overlay = gtk_widget_get_parent(view_widget);
  g_object_unref(view);  // the overlay holds it now

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), menu.value(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), overlay, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  gtk_widget_show_all(menu.value());
  int menu_height = 0;
  gtk_widget_get_preferred_height(menu.value(), nullptr, &menu_height);
  gtk_window_set_default_size(gwindow, to_pixels(record.width),
                              to_pixels(record.height) + menu_height);
  if (record.maximized) gtk_window_maximize(gwindow);
  if (record.fullscreen) gtk_window_fullscreen(gwindow);

  if (record.visible) {
    gtk_widget_show_all(window);
    if (record.focus) gtk_window_present(gwindow);
    shell::trace::mark("window-shown");
  }
  gtk_widget_grab_focus(view_widget);
  return MainWindow{gwindow, view};
}

}  // namespace mirvolt::gtk
