// core::run on GTK 3 + WebKitGTK 4.1: the event loop, the web context and the set-up step.
// Start reading here; the window is in main_window.cpp (a page's own windows, made the same way,
// in dashboard_windows.cpp), its web view in web_view.cpp (what is
// kept about it, and what is on top, in view_state.cpp), the web context in web_context.cpp,
// the app-local scheme in app_scheme.cpp, the page-facing policies in web_policies.cpp (one
// file a job), the bridge in bridge_channel.cpp, the menu in menu_bar.cpp and the order in
// which keys reach the page and the menu in key_router.cpp.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/assets/app_request.hpp"
#include "core/console/error_drain.hpp"
#include "core/dashboard_origin.hpp"
#include "core/program/backend.hpp"
#include "core/program/setup.hpp"
#include "core/program/startup_trace.hpp"
#include "platform/gtk/console_writer.hpp"
#include "platform/gtk/desktop_appearance.hpp"
#include "platform/gtk/gerror_result.hpp"
#include "platform/gtk/main_window.hpp"
#include "platform/gtk/script_heap.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/webkitgtk_compat.hpp"
#include "platform/gtk/website_data_cleanup.hpp"

namespace mirvolt::gtk {
namespace {

struct Shell {
  const core::AppContext* context = nullptr;
  GtkApplication* app = nullptr;
  WebKitWebContext* webContext = nullptr;
  // The first window's web view, made and loading before the application registers, and the
  // record it was made for; the set-up step puts it into its window.
  const core::WindowConfig* earlyRecord = nullptr;
  std::optional<core::Result<GObjectPtr<WebKitWebView>>> earlyView;
  std::optional<MainWindow> mainWindow;
  std::optional<core::RunError> failure;
  bool otherSitesDataRemoved = false;  // the start-up's clean-up of website data has been asked
};

// The web context on the user's data folders, answering the app-local scheme from the asset
// table. Made only by a first launch: a second one, which only hands its activation to the
// first instance, never opens the website-data store.
WebKitWebContext* makeWebContext(const core::AppContext& context) {
  return createWebContext(userDataFolders(context), [&context](std::string_view url) {
    return core::appAssetAnswer(context, url);
  });
}

// The host view for the record, on the shell's web context. The first one made also removes
// what other sites stored in an earlier run, before the dashboard's frame can load: only once
// the context has a view, as the engine's data manager cannot be asked before (it crashes).
core::Result<GObjectPtr<WebKitWebView>> makeHostView(Shell& shell,
                                                     const core::WindowConfig& record) {
  auto view = createHostView(shell.webContext, record, *shell.context);
  if (view && !std::exchange(shell.otherSitesDataRemoved, true))
    removeOtherSitesData(webkit_web_context_get_website_data_manager(shell.webContext),
                         core::kDashboardOrigin);
  return view;
}

void onActivate(GtkApplication* app, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  core::trace::mark("activate");
  // A second launch reaches the running instance as another activation: it makes no new
  // window, brings a visible one to the front and leaves a minimised one minimised.
  if (shell->mainWindow) {
    // The window last active: the first may have closed while one a page opened stays.
    GtkWindow* window = gtk_application_get_active_window(app);
    if (!window) return;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    const bool minimised = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
    if (gtk_widget_get_visible(GTK_WIDGET(window)) && !minimised) gtk_window_present(window);
    return;
  }
  const auto failure = core::runSetup(
      shell->context->config,
      [&](const core::WindowConfig& record) -> core::Result<void> {
        core::Result<GObjectPtr<WebKitWebView>> view = core::Error{""};
        if (shell->earlyView && &record == shell->earlyRecord) {
          view = std::move(*shell->earlyView);
          shell->earlyView.reset();
        } else {
          if (!shell->webContext) shell->webContext = makeWebContext(*shell->context);
          view = makeHostView(*shell, record);
        }
        MIRVOLT_TRY(GObjectPtr<WebKitWebView> made, std::move(view));
        MIRVOLT_TRY(shell->mainWindow,
                    createMainWindow(app, std::move(made), record, *shell->context));
        return {};
      },
      std::cerr);
  if (failure) {
    shell->failure = *failure;
    g_application_quit(G_APPLICATION(app));
  }
}

// Whether another process runs as this application already, asked of the bus before GApplication
// registers: one short round trip on the connection warmUp made. A first launch owns the name
// from here on, which changes nothing for GApplication: its own claim is then answered "already
// the owner", which it takes as being the primary instance. Without a bus, no other instance
// can be found, and the application runs alone (see createApplication).
bool anotherInstanceRuns(const std::string& identifier) {
  const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return false;
  constexpr guint32 kDoNotQueue = 4;
  constexpr guint32 kExists = 3;
  const GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", identifier.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  if (!reply) return false;
  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  return answer == kExists;
}

// A first launch makes the first window's web view and starts the host page's load before the
// application registers: registering (GtkApplication's start-up on the bus) is tens of
// milliseconds on the main thread, which the web and network processes spend starting. A second
// launch makes nothing: it only hands its activation over, and never opens the website-data
// store.
void startFirstWindowEarly(Shell& shell) {
  for (const core::WindowConfig& record : shell.context->config.app.windows) {
    if (!record.create) continue;
    shell.webContext = makeWebContext(*shell.context);
    core::trace::mark("web-context");
    shell.earlyView = makeHostView(shell, record);
    shell.earlyRecord = &record;
    return;
  }
}

// With the identifier as application id (the record's enableGtkAppId) the application is
// single-instance, as a macOS application is: a second launch activates the first and exits.
// Registering needs a session bus; without one the application runs as a lone instance rather
// than fail. With the flag off every launch is an instance of its own.
GtkApplication* createApplication(const core::Config& config) {
  if (!config.app.enableGtkAppId) return gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  const std::string& identifier = config.identifier;
  GObjectPtr<GtkApplication> app(
      gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  const auto registered = withGError([&](GError** error) {
    return g_application_register(G_APPLICATION(app.get()), nullptr, error);
  });
  if (registered && registered.value()) return app.release();
  app.reset();
  return gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
}

}  // namespace
}  // namespace mirvolt::gtk

namespace mirvolt::core {

// The web processes' script heap is sized first, in the environment they inherit.
// Connecting to the session bus (socket, authentication, Hello) takes a few blocking round trips,
// made here while the context is built and GTK starts. The connection is GLib's shared session
// connection, which the instance check and the registration then find ready; the settings
// portal is asked on it at once, so its answer is usually in before the host page is loaded.
void warmUp() {
  // Before the bus thread starts, since it reads the environment this changes.
  gtk::sizeScriptHeap();
  std::thread([] {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);  // kept for good
    trace::mark(bus ? "bus-connected" : "no-bus");
    gtk::followDesktopAppearance(bus);
  }).detach();
}

// The process-wide effects of the GTK backend are all made here, in this order (main.cpp has
// already installed the terminate handler that reports an escaped exception).
RunError run(AppContext context) {
  using namespace mirvolt::gtk;
  // Standard output is the host page's console lines: a reader that leaves does not end the
  // program, and the shell's traces go to standard error.
  ignoreBrokenPipe();
  traceToStandardError();
  traceScriptHeap();
  // GTK and GApplication are handed no command line, so they parse none.
  if (!gtk_init_check(nullptr, nullptr)) return BuildFailed{"cannot open the display"};
  trace::mark("gtk-init");
  if (context.config.app.windows.empty()) return BuildFailed{"the configuration has no window"};
  // The name the desktop reports for the running application, as a bundle's name is on macOS;
  // the menu's About, Hide and Quit items carry it.
  g_set_application_name(context.config.productName.c_str());
  // The desktop ties the windows to the installed desktop entry and icon, both named after the
  // identifier: by the window's class (WM_CLASS on X11, the app id on Wayland when the
  // application is not registered on the bus), and by the icon name. Both are read when a
  // window is realised. Without them the class would follow the executable's file name. The
  // window's own pixels still come from the compiled-in icon.
  const char* identifier = context.config.identifier.c_str();
  g_set_prgname(identifier);
  gdk_set_program_class(identifier);
  gtk_window_set_default_icon_name(identifier);
  // The desktop's dark or light preference, which GTK 3 does not read by itself; warmUp asked
  // the portal for it. GDK's event handler is replaced so that a change of the session's theme
  // is weighed again.
  applyDesktopAppearance();
  compat::handleEventsNotingThemeChanges(&reweighSessionTheme);

  // The shell owns the context for the rest of the process.
  auto* owned = new AppContext(std::move(context));
  auto* state = new Shell{};
  state->context = owned;
  // A lone instance (no application id) is always a first launch.
  const bool singleInstance = owned->config.app.enableGtkAppId;
  if (!singleInstance || !anotherInstanceRuns(owned->config.identifier))
    startFirstWindowEarly(*state);
  state->app = createApplication(owned->config);
  trace::mark("registered");
  g_signal_connect(state->app, "activate", G_CALLBACK(onActivate), state);

  const int status = g_application_run(G_APPLICATION(state->app), 0, nullptr);
  if (state->failure) return *state->failure;
  // The loop has ended: the process ends here with the loop's status, without running static
  // destructors or exit handlers while the engine's threads may still be about.
  flushConsoleLines();
  std::fflush(nullptr);
  flushStandardError();
  std::_Exit(status);
}

}  // namespace mirvolt::core
