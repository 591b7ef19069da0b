// What the GTK-level tests share: a GLib main loop that runs until the test's own callback ends
// it, or a generous bound passes so that a load that never ends fails the test instead of
// hanging it; and a web view in an offscreen window that serves the app-local scheme from the
// context, with website data that lasts only the test.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "core/program/context.hpp"
#include "platform/gtk/app_scheme.hpp"

namespace mirvolt::gtk {

struct Loop {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  ~Loop() { g_main_loop_unref(loop); }
  // Runs until quit() or the deadline; false on the deadline.
  bool run(unsigned seconds) {
    bool timedOut = false;
    const guint timer = g_timeout_add_seconds(
        seconds,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<std::pair<Loop*, bool*>*>(data);
          *self->second = true;
          g_main_loop_quit(self->first->loop);
          return G_SOURCE_REMOVE;
        },
        new std::pair<Loop*, bool*>(this, &timedOut));
    g_main_loop_run(loop);
    if (!timedOut) g_source_remove(timer);
    return !timedOut;
  }
  void quit() { g_main_loop_quit(loop); }
};

struct OffscreenView {
  explicit OffscreenView(const core::AppContext& context) {
    installAppScheme(webContext, context);
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, nullptr));
    g_object_ref_sink(view);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
  }
  ~OffscreenView() {
    gtk_widget_destroy(window);
    g_object_unref(view);
    g_object_unref(webContext);
    g_object_unref(data);
  }
  OffscreenView(const OffscreenView&) = delete;
  OffscreenView& operator=(const OffscreenView&) = delete;

  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* webContext = webkit_web_context_new_with_website_data_manager(data);
  WebKitWebView* view = nullptr;
  GtkWidget* window = gtk_offscreen_window_new();
};

}  // namespace mirvolt::gtk
