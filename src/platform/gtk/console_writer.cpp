// Lines wait in the core's bounded queue (shell/output_queue.hpp). A write happens only after
// poll() has said the descriptor is writable, and takes at most PIPE_BUF bytes, which a pipe that
// reports itself writable accepts at once; the descriptor's own flags are left alone, as it may
// be shared with the terminal or the shell that started the program.
#include "platform/gtk/console_writer.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "shell/output_queue.hpp"

namespace mirvolt::gtk {
namespace {

// About 10,000 lines of a typical length wait while nobody reads.
constexpr std::size_t kQueueBytes = 1024 * 1024;

struct Writer {
  shell::OutputQueue queue{kQueueBytes};
  guint watch = 0;
  bool gone = false;  // standard output is closed or its reader has left
};

Writer& writer() {
  static Writer* instance = [] {
    // A reader that has left makes write() fail with EPIPE instead of ending the program.
    signal(SIGPIPE, SIG_IGN);
    return new Writer;
  }();
  return *instance;
}

enum class Ready { Yes, NotNow, Gone };

Ready ready_to_write() {
  pollfd fd{STDOUT_FILENO, POLLOUT, 0};
  int n;
  do n = poll(&fd, 1, 0);
  while (n < 0 && errno == EINTR);
  if (n < 0 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL))) return Ready::Gone;
  return (fd.revents & POLLOUT) ? Ready::Yes : Ready::NotNow;
}

void report_dropped(Writer& w) {
  if (const std::size_t dropped = w.queue.takeDropped()) {
    const std::string line = shell::droppedLinesReport(dropped) + "\n";
    // Standard error is the diagnostics' stream; one short line there is left to block.
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
  }
}

gboolean on_writable(gint, GIOCondition, gpointer);

// Writes while the descriptor takes bytes; returns whether a watch must wait for the rest.
bool write_what_it_takes(Writer& w) {
  while (!w.gone && !w.queue.pending().empty()) {
    switch (ready_to_write()) {
      case Ready::NotNow: return true;
      case Ready::Gone: w.gone = true; continue;
      case Ready::Yes: break;
    }
    const std::string_view next = w.queue.pending();
    const ssize_t n =
        write(STDOUT_FILENO, next.data(), std::min<std::size_t>(next.size(), PIPE_BUF));
    if (n > 0)
      w.queue.consumed(static_cast<std::size_t>(n));
    else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return true;
    else if (n < 0 && errno != EINTR)
      w.gone = true;
  }
  if (w.gone) {
    // Nothing can be written any more: what waits is let go and nothing is reported.
    w.queue.discard();
    w.queue.takeDropped();
    return false;
  }
  report_dropped(w);
  return false;
}

void drain(Writer& w) {
  const bool wait = write_what_it_takes(w);
  if (wait && !w.watch) w.watch = g_unix_fd_add(STDOUT_FILENO, G_IO_OUT, on_writable, &w);
}

gboolean on_writable(gint, GIOCondition, gpointer data) {
  auto& w = *static_cast<Writer*>(data);
  if (write_what_it_takes(w)) return G_SOURCE_CONTINUE;
  w.watch = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace

void writeConsoleLine(std::string_view line) {
  Writer& w = writer();
  if (w.gone) return;
  w.queue.push(line);
  if (!w.watch) drain(w);
}

void flushConsoleLines() {
  Writer& w = writer();
  write_what_it_takes(w);
}

}  // namespace mirvolt::gtk
