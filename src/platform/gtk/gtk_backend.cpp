// shell::run on GTK 3 + WebKitGTK 4.1: the event loop, the web context and the set-up step.
// Start reading here; the window is in main_window.cpp, the app-local scheme in app_scheme.cpp,
// the page-facing policies in web_policies.cpp, the bridge in bridge_channel.cpp and the menu
// in menu_bar.cpp.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/app_scheme.hpp"
#include "platform/gtk/console_writer.hpp"
#include "platform/gtk/desktop_appearance.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/main_window.hpp"
#include "shell/backend.hpp"
#include "shell/languages.hpp"
#include "shell/setup.hpp"
#include "shell/startup_trace.hpp"

namespace mirvolt::gtk {
namespace {

struct Shell {
  const shell::AppContext* context = nullptr;
  GtkApplication* app = nullptr;
  WebKitWebContext* webContext = nullptr;
  // The first window's web view, made and loading before the application registers, and the
  // record it was made for; the set-up step puts it into its window.
  const shell::WindowConfig* earlyRecord = nullptr;
  std::optional<shell::Result<WebKitWebView*>> earlyView;
  std::optional<MainWindow> mainWindow;
  std::optional<shell::RunError> failure;
};

// The web context with the default persistent website-data store: cookies, local storage and
// caches under the user's data and cache folders, in a folder named by the identifier.
WebKitWebContext* create_web_context(const shell::AppContext& context) {
  const std::string& id = context.config.identifier;
  GCharPtr data(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
  GCharPtr cache(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));
  GObjectPtr<WebKitWebsiteDataManager> manager(
      webkit_website_data_manager_new("base-data-directory", data.get(),  //
                                      "base-cache-directory", cache.get(), nullptr));
  GCharPtr cookies(g_build_filename(data.get(), "cookies.sqlite", nullptr));
  WebKitCookieManager* cookie_manager =
      webkit_website_data_manager_get_cookie_manager(manager.get());
  webkit_cookie_manager_set_persistent_storage(cookie_manager, cookies.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // The dashboard is a cross-site frame of the host page (mirvolt://localhost), so under the
  // engine's default policy (no third party) it cannot set a cookie and its sign-in never
  // sticks; WebKitGTK has no per-site cookie grant. So the policy is "always" while the host page
  // is the top-level document (cookie_policy.cpp switches it back for any other), and a
  // content-blocker list blocks the cookies of every third-party load but the dashboard's.
  // Tracking prevention stays off, as it would turn "always" back into "no third party".
  webkit_cookie_manager_set_accept_policy(cookie_manager, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  webkit_website_data_manager_set_itp_enabled(manager.get(), FALSE);
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager.get());
  // navigator.language and Accept-Language as BCP 47 tags from the user's locale: the engine
  // would otherwise pass a C locale on as "C", on which a page's Intl calls throw.
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name)
    names.emplace_back(*name);
  const std::vector<std::string> languages = shell::preferredLanguages(names);
  std::vector<const gchar*> tags;
  for (const std::string& tag : languages) tags.push_back(tag.c_str());
  tags.push_back(nullptr);
  webkit_web_context_set_preferred_languages(web_context, tags.data());
  installAppScheme(web_context, context);
  return web_context;
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell::trace::mark("activate");
  // A second launch reaches the running instance as another activation: it makes no new
  // window, brings a visible one to the front and leaves a minimised one minimised.
  if (shell->mainWindow) {
    GtkWindow* window = shell->mainWindow->window;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    const bool minimised = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
    if (gtk_widget_get_visible(GTK_WIDGET(window)) && !minimised) gtk_window_present(window);
    return;
  }
  const auto failure = shell::runSetup(
      shell->context->config,
      [&](const shell::WindowConfig& record) -> std::optional<std::string> {
        try {
          shell::Result<WebKitWebView*> view = shell::Error{""};
          if (shell->earlyView && &record == shell->earlyRecord) {
            view = std::move(*shell->earlyView);
            shell->earlyView.reset();
          } else {
            if (!shell->webContext) shell->webContext = create_web_context(*shell->context);
            view = createHostView(shell->webContext, record, *shell->context);
          }
          if (!view) return view.error();
          auto made = createMainWindow(app, view.value(), record, *shell->context);
          if (!made) return made.error();
          shell->mainWindow = made.value();
          return std::nullopt;
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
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
// can be found, and the application runs alone (see create_application).
bool another_instance_runs(const std::string& identifier) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  constexpr guint32 kDoNotQueue = 4;
  constexpr guint32 kExists = 3;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", identifier.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  return answer == kExists;
}

// A first launch makes the first window's web view and starts the host page's load before the
// application registers: registering (GtkApplication's start-up on the bus) is tens of
// milliseconds on the main thread, which the web and network processes spend starting. A second
// launch makes nothing: it only hands its activation over, and never opens the website-data
// store.
void start_first_window_early(Shell& shell) {
  for (const shell::WindowConfig& record : shell.context->config.app.windows) {
    if (!record.create) continue;
    try {
      shell.webContext = create_web_context(*shell.context);
      shell::trace::mark("web-context");
      shell.earlyView = createHostView(shell.webContext, record, *shell.context);
    } catch (const std::exception& e) {
      shell.earlyView = shell::Error{e.what()};
    }
    shell.earlyRecord = &record;
    return;
  }
}

// With the identifier as application id (the record's enableGtkAppId) the application is
// single-instance, as a macOS application is: a second launch activates the first and exits.
// Registering needs a session bus; without one the application runs as a lone instance rather
// than fail. With the flag off every launch is an instance of its own.
GtkApplication* create_application(const shell::Config& config) {
  if (!config.app.enableGtkAppId) return gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  const std::string& identifier = config.identifier;
  GtkApplication* app = gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (g_application_register(G_APPLICATION(app), nullptr, &error)) return app;
  g_clear_error(&error);
  g_object_unref(app);
  app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  return app;
}

}  // namespace
}  // namespace mirvolt::gtk

namespace mirvolt::shell {

// Connecting to the session bus (socket, authentication, Hello) takes a few blocking round trips,
// made here while the context is built and GTK starts. The connection is GLib's shared session
// connection, which the instance check and the registration then find ready; the settings
// portal is asked on it at once, so its answer is usually in before the host page is loaded.
void warmUp() {
  std::thread([] {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);  // kept for good
    trace::mark(bus ? "bus-connected" : "no-bus");
    gtk::followDesktopAppearance(bus);
  }).detach();
}

RunError run(AppBuilder, AppContext context) {
  using namespace mirvolt::gtk;
  // GTK and GApplication are handed no command line, so they parse none.
  if (!gtk_init_check(nullptr, nullptr)) return BuildFailed{"cannot open the display"};
  trace::mark("gtk-init");
  if (context.config.app.windows.empty()) return BuildFailed{"the configuration has no window"};
  // The name the desktop reports for the running application, as a bundle's name is on macOS;
  // the menu's About, Hide and Quit items carry it.
  g_set_application_name(context.config.productName.c_str());
  // The desktop's dark or light preference, which GTK 3 does not read by itself; warmUp asked
  // the portal for it.
  applyDesktopAppearance();

  // The shell owns the context for the rest of the process.
  auto* owned = new AppContext(std::move(context));
  auto* state = new Shell{};
  state->context = owned;
  // A lone instance (no application id) is always a first launch.
  const bool single_instance = owned->config.app.enableGtkAppId;
  if (!single_instance || !another_instance_runs(owned->config.identifier))
    start_first_window_early(*state);
  state->app = create_application(owned->config);
  trace::mark("registered");
  g_signal_connect(state->app, "activate", G_CALLBACK(on_activate), state);

  const int status = g_application_run(G_APPLICATION(state->app), 0, nullptr);
  if (state->failure) return *state->failure;
  // The loop has ended: the process ends here with the loop's status, without running static
  // destructors or exit handlers while the engine's threads may still be about.
  flushConsoleLines();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace mirvolt::shell
