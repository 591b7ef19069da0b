// The core's console output (shell/console_output.hpp) carried by the main dispatch queue:
// while lines wait for standard output, a dispatch write source on the descriptor hands it back
// to the core each time it is writable. A write source fires for as long as the descriptor is
// writable, so it is resumed only while lines wait and suspended again once they are out.
#import "platform/cocoa/objc_parts.h"

#include <dispatch/dispatch.h>
#include <unistd.h>

#include "core/console/console_output.hpp"
#include "platform/cocoa/console_writer.hpp"

namespace mirvolt::cocoa {
namespace {

using Next = core::ConsoleOutput::Next;

struct Watch {
  dispatch_source_t source = nullptr;  // made on first need, kept for the process
  bool resumed = false;                // a source is made suspended; resumes and suspensions pair
};

Watch& watch() {
  static Watch w;
  return w;
}

void stopWatching() {
  Watch& w = watch();
  if (!w.resumed) return;
  dispatch_suspend(w.source);
  w.resumed = false;
}

void startWatching() {
  Watch& w = watch();
  if (w.resumed) return;
  if (!w.source) {
    w.source = dispatch_source_create(DISPATCH_SOURCE_TYPE_WRITE, STDOUT_FILENO, 0,
                                      dispatch_get_main_queue());
    dispatch_source_set_event_handler(w.source, ^{
      if (core::standardOutput().writable() == Next::Done) stopWatching();
    });
  }
  dispatch_resume(w.source);
  w.resumed = true;
}

}  // namespace

void writeConsoleLine(std::string_view line) {
  if (core::standardOutput().write(line) == Next::WaitForWritable) startWatching();
}

void flushConsoleLines() { core::standardOutput().flush(); }

}  // namespace mirvolt::cocoa
