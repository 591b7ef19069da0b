// Standard output for the host page's console lines on macOS, written only when the descriptor
// can take them, so that a reader that stops never stops the event loop.
#pragma once

#include <string_view>

namespace mirvolt::cocoa {

/// Queues one line (a newline is added) and writes what standard output takes now; the rest
/// goes out from the main queue once the descriptor is writable again.
void writeConsoleLine(std::string_view line);

/// One last attempt, without waiting, to write what is queued: called as the program ends.
void flushConsoleLines();

}  // namespace mirvolt::cocoa
