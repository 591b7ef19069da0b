// Standard output for the host page's console lines, written only when the descriptor can take
// them, so that a reader that stops never stops the event loop.
#pragma once

#include <string_view>

namespace mirvolt::gtk {

/// Queues one line (a newline is added) and writes what the descriptor takes now; the rest goes
/// out from the event loop once standard output is writable again.
void writeConsoleLine(std::string_view line);

/// One last attempt, without waiting, to write what is queued: called as the program ends.
void flushConsoleLines();

/// Ignores SIGPIPE for the process, so that a reader of standard output that has left makes
/// write() fail with EPIPE (and the writer stop) instead of ending the program. Call once at
/// start.
void ignoreBrokenPipe();

/// Sends the shell's traces (g_debug in the "mirvolt" log domain) to standard error, one line
/// each, and only when G_MESSAGES_DEBUG names the domain: standard output is the host page's
/// console lines alone. Call once at start.
void traceToStandardError();

}  // namespace mirvolt::gtk
