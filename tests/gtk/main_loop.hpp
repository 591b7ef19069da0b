// A GLib main loop for a GTK-level test: it runs until the test's own callback ends it, or a
// generous bound passes so that a load that never ends fails the test instead of hanging it.
#pragma once

#include <glib.h>

#include <utility>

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

}  // namespace mirvolt::gtk
