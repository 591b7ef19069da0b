// The core's console output (shell/console_output.hpp) carried by the GLib main loop: while
// lines wait for standard output, a descriptor source watches it and hands it back to the
// core each time it is writable.
#include "platform/gtk/console_writer.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>
#include <csignal>

#include "core/console/console_output.hpp"

namespace mirvolt::gtk {
namespace {

using Next = core::ConsoleOutput::Next;

guint watch = 0;

gboolean onWritable(gint, GIOCondition, gpointer) {
  if (core::standardOutput().writable() == Next::WaitForWritable) return G_SOURCE_CONTINUE;
  watch = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace

void writeConsoleLine(std::string_view line) {
  if (core::standardOutput().write(line) == Next::WaitForWritable && !watch)
    watch = g_unix_fd_add(STDOUT_FILENO, G_IO_OUT, onWritable, nullptr);
}

void flushConsoleLines() { core::standardOutput().flush(); }

void ignoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

void traceToStandardError() {
  g_log_set_handler(
      "mirvolt", G_LOG_LEVEL_DEBUG,
      [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
        if (g_log_writer_default_would_drop(level, domain)) return;
        g_printerr("%s: %s\n", domain, message);
      },
      nullptr);
}

}  // namespace mirvolt::gtk
