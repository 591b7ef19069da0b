// shell::run on GTK 3 + WebKitGTK 4.1: the event loop, the web context and the set-up step.
// Start reading here; the window is in main_window.cpp, its web view in web_view.cpp, the web
// context in web_context.cpp, the app-local scheme in app_scheme.cpp, the page-facing policies
// in web_policies.cpp, the bridge in bridge_channel.cpp and the menu in menu_bar.cpp.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/console_writer.hpp"
#include "platform/gtk/desktop_appearance.hpp"
#include "platform/gtk/main_window.hpp"
#include "platform/gtk/web_context.hpp"
#include "shell/backend.hpp"
#include "shell/setup.hpp"

namespace mirvolt::gtk {
namespace {

struct Shell {
  const shell::AppContext* context = nullptr;
  GtkApplication* app = nullptr;
  WebKitWebContext* webContext = nullptr;
  std::optional<MainWindow> mainWindow;
  std::optional<shell::RunError> failure;
};

void on_activate(GtkApplication* app, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // A second launch reaches the running instance as another activation: it makes no new
  // window, brings a visible one to the front and leaves a minimised one minimised.
  if (shell->mainWindow) {
    GtkWindow* window = shell->mainWindow->window;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    const bool minimised = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
    if (gtk_widget_get_visible(GTK_WIDGET(window)) && !minimised) gtk_window_present(window);
    return;
  }
  // Made here rather than before the loop: a second launch, which only hands its activation
  // to the first instance, never opens the website-data store.
  if (!shell->webContext) {
    const shell::AppContext& context = *shell->context;
    shell->webContext = createWebContext(userDataFolders(context), [&context](std::string_view url) {
      return appAssetAnswer(context, url);
    });
  }
  const auto failure = shell::runSetup(
      shell->context->config,
      [&](const shell::WindowConfig& record) -> std::optional<std::string> {
        try {
          auto made = createMainWindow(app, shell->webContext, record, *shell->context);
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

RunError run(Builder, AppContext context) {
  using namespace mirvolt::gtk;
  // GTK and GApplication are handed no command line, so they parse none.
  if (!gtk_init_check(nullptr, nullptr)) return BuildFailed{"cannot open the display"};
  if (context.config.app.windows.empty()) return BuildFailed{"the configuration has no window"};
  // The name the desktop reports for the running application, as a bundle's name is on macOS;
  // the menu's About, Hide and Quit items carry it.
  g_set_application_name(context.config.productName.c_str());
  // The desktop's dark or light preference, which GTK 3 does not read by itself; it arrives
  // without holding up start-up.
  followDesktopAppearance();

  // The shell owns the context for the rest of the process.
  auto* owned = new AppContext(std::move(context));
  auto* state = new Shell{};
  state->context = owned;
  state->app = create_application(owned->config);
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
