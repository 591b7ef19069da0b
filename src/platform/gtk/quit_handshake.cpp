#include "platform/gtk/quit_handshake.hpp"

#include <glib-unix.h>

#include <csignal>
#include <utility>

#include "core/storage/quit_handshake.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/local_storage.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

struct Quitting {
  GtkApplication* app;
  GtkWindow* window;
  WebKitWebView* view;
  core::storage::QuitHandshake handshake;
  bool closeOnly = false;  ///< the window was closed: it goes, and the application with its last
  guint timer = 0;
};

void carryOut(Quitting& q, core::storage::QuitStep step);

void finish(Quitting& q) {
  if (q.timer) g_source_remove(std::exchange(q.timer, 0));
  // Closing the window ends the application when it was the last one, as GtkApplication does.
  if (q.closeOnly) {
    if (q.window) gtk_widget_destroy(GTK_WIDGET(q.window));
  } else {
    g_application_quit(G_APPLICATION(q.app));
  }
}

void carryOut(Quitting& q, core::storage::QuitStep step) {
  switch (step) {
    case core::storage::QuitStep::None: break;
    case core::storage::QuitStep::HideAndAsk:
      gtk_widget_hide(GTK_WIDGET(q.window));
      q.timer = g_timeout_add(
          static_cast<guint>(core::storage::kFinalMapWait.count()),
          +[](gpointer data) -> gboolean {
            auto& waiting = *static_cast<Quitting*>(data);
            waiting.timer = 0;
            carryOut(waiting, waiting.handshake.timedOut());
            return G_SOURCE_REMOVE;
          },
          &q);
      askFinalMap(q.view, [&q] { carryOut(q, q.handshake.finalMapWritten()); });
      break;
    case core::storage::QuitStep::Quit: finish(q); break;
  }
}

void requestQuit(Quitting& q, bool closeOnly) {
  // The first window is gone (closed while a page's window stayed): nothing is left to hand
  // over, and Quit ends the application at once.
  if (!q.window) {
    g_application_quit(G_APPLICATION(q.app));
    return;
  }
  const core::storage::QuitStep step =
      q.handshake.quitRequested(hostPageOnTop(q.view) && storageDocumentReported(q.view));
  if (step != core::storage::QuitStep::None) q.closeOnly = closeOnly;
  carryOut(q, step);
}

}  // namespace

void installQuitHandshake(GtkApplication* app, GtkWindow* window, WebKitWebView* view) {
  // The first window's, for the process: the windows a page opens show no host page and close
  // as windows do, and Quit and SIGTERM stay the first window's handshake.
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  auto* q = new Quitting{app, window, view, {}};  // lives for the process
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto& gone = *static_cast<Quitting*>(data);
                     if (gone.timer) g_source_remove(std::exchange(gone.timer, 0));
                     gone.window = nullptr;
                     gone.view = nullptr;
                   }),
                   q);
  GActionMap* actions = G_ACTION_MAP(app);
  g_action_map_remove_action(actions, "quit");
  const GObjectPtr<GSimpleAction> quit(g_simple_action_new("quit", nullptr));
  g_signal_connect(quit.get(), "activate",
                   G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                     requestQuit(*static_cast<Quitting*>(data), false);
                   }),
                   q);
  g_action_map_add_action(actions, G_ACTION(quit.get()));
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) {
                     requestQuit(*static_cast<Quitting*>(data), true);
                     return TRUE;  // the handshake destroys the window
                   }),
                   q);
  g_unix_signal_add(
      SIGTERM,
      +[](gpointer data) -> gboolean {
        requestQuit(*static_cast<Quitting*>(data), false);
        return G_SOURCE_CONTINUE;
      },
      q);
}

}  // namespace mirvolt::gtk
