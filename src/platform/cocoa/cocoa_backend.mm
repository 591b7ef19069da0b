// core::run on macOS: NSApplication, its delegate and the set-up step. Start reading here; the
// menu is in menu_bar.mm, the window in main_window.mm, the web view's drag handling in
// web_view.mm, the app-local scheme in app_scheme.mm, the page-facing answers in
// web_policies.mm and the bridge in bridge_channel.mm.
//
// Memory: the backend is built without ARC. Everything it makes here lives until the process
// ends (the application quits by exit()), so nothing below is released.
#import "platform/cocoa/objc_parts.h"

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "core/console/error_drain.hpp"
#include "core/program/backend.hpp"
#include "core/program/setup.hpp"
#include "platform/cocoa/console_writer.hpp"
#include "platform/cocoa/main_window.hpp"
#include "platform/cocoa/menu_bar.hpp"

namespace {

struct ShellState {
  const mirvolt::core::AppContext* context = nullptr;
  std::optional<mirvolt::core::RunError> failure;
};

ShellState& shellState() {
  static ShellState state;
  return state;
}

// Ends the event loop from inside a callback: stop: takes effect once the current event has
// been handled, and the posted event makes sure there is one to handle.
void stopLoop() {
  [NSApp stop:nil];
  NSEvent* wake = [NSEvent otherEventWithType:NSEventTypeApplicationDefined
                                     location:NSZeroPoint
                                modifierFlags:0
                                    timestamp:0
                                 windowNumber:0
                                      context:nil
                                      subtype:0
                                        data1:0
                                        data2:0];
  [NSApp postEvent:wake atStart:YES];
}

// Brings the application to the front. macOS 14 replaces activateIgnoringOtherApps: with
// activate, which the system may decline while the user works in another application.
void activateAheadOfOthers() {
  if (@available(macOS 14.0, *))
    [NSApp activate];
  else
    [NSApp activateIgnoringOtherApps:YES];
}

}  // namespace

// The application's delegate. It answers exactly the questions the shell has an answer to; a
// quit is held back only by the short wait for the dashboard's last storage changes
// (quit_handshake.mm), and no confirmation is ever asked.
@interface MirvoltAppDelegate : NSObject <NSApplicationDelegate>
@end

@implementation MirvoltAppDelegate

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  (void)notification;
  ShellState& state = shellState();
  // An ordinary foreground application: a Dock icon and the menu bar.
  [NSApp setActivationPolicy:NSApplicationActivationPolicyRegular];
  // runSetup writes the "Failed to setup app" report for a window that cannot be made; an
  // exception on the way there is such a failure too.
  std::optional<mirvolt::core::SetupFailed> failure;
  const auto ran = mirvolt::cocoa::catchingExceptions([&]() -> mirvolt::core::Result<void> {
    failure = mirvolt::core::runSetup(
        state.context->config,
        [&](const mirvolt::core::WindowConfig& record) {
          return mirvolt::cocoa::createMainWindow(record, *state.context);
        },
        std::cerr);
    return {};
  });
  if (!ran) {
    state.failure = mirvolt::core::LoopFailed{"unexpected error during set-up: " + ran.error()};
    stopLoop();
    return;
  }
  if (failure) {
    state.failure = *failure;
    stopLoop();
    return;
  }
  // Any window already visible becomes key and comes to the front, then the application is
  // activated ahead of the others.
  for (NSWindow* window in [NSApp windows]) {
    if ([window isVisible]) {
      [window makeKeyAndOrderFront:nil];
      break;
    }
  }
  activateAheadOfOthers();
  mirvolt::cocoa::terminateOnSigterm();
}

// Closing the last window (its close button, Close Window, Command+W) quits: NSApp terminates,
// sends the will-terminate notification and ends the process with status 0.
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
  (void)sender;
  return YES;
}

// A Dock click: the system's own indication of whether a window is visible goes back
// unchanged, so a minimised window stays minimised and nothing is recreated.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
  (void)sender;
  return flag;
}

// Every quit goes through the storage handshake first (quit_handshake.mm).
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender {
  return mirvolt::cocoa::terminateAfterLastSave(sender);
}

// The system ends the process with status 0 after this returns.
// Console lines still waiting get one last write that does not wait for the reader.
- (void)applicationWillTerminate:(NSNotification*)notification {
  (void)notification;
  mirvolt::cocoa::flushConsoleLines();
  mirvolt::core::flushStandardError();
}

@end

namespace mirvolt::core {

// AppKit's start-up has nothing that could go ahead of the context.
void warmUp() {}

RunError run(AppContext context) {
  if (context.config.app.windows.empty()) return BuildFailed{"the configuration has no window"};

  // The shell owns the context for the rest of the process.
  ShellState& state = shellState();
  state.context = new AppContext(std::move(context));

  @autoreleasepool {
    NSApplication* app = [NSApplication sharedApplication];
    MirvoltAppDelegate* delegate = [[MirvoltAppDelegate alloc] init];
    [app setDelegate:delegate];  // NSApplication does not retain its delegate; this one is never
                                 // released

    // The default menu is installed before the event loop runs, since the program supplies none.
    if (auto menu =
            cocoa::catchingExceptions([&] { return cocoa::installDefaultMenu(*state.context); });
        !menu)
      return BuildFailed{"building the application menu failed: " + menu.error()};

    [app run];
  }
  // The loop ends by itself only when the set-up step stopped it; a quit ends the process in
  // -[NSApplication terminate:] and never comes back here.
  if (state.failure) return *state.failure;
  return LoopFailed{"the event loop ended without a quit"};
}

}  // namespace mirvolt::core
