// Quitting on macOS without losing the dashboard's last storage changes: every way of quitting
// reaches applicationShouldTerminate:, which runs the core's QuitHandshake. The window is
// ordered out, the dashboard frame is asked for its last map, and the system is told to go on
// once the map is written or the core's short wait has passed. The wait's timer runs in the
// common run-loop modes, as AppKit waits for the answer in the modal-panel mode.
#import "platform/cocoa/objc_parts.h"

#include <csignal>

#include "core/storage/quit_handshake.hpp"
#include "core/web_view/top_document.hpp"

namespace {

namespace storage = mirvolt::core::storage;

storage::QuitHandshake& handshake() {
  static storage::QuitHandshake machine;
  return machine;
}

void carryOut(storage::QuitStep step);

}  // namespace

// The target of the wait's timer.
@interface MirvoltQuitWait : NSObject
- (void)waited:(NSTimer*)timer;
@end

@implementation MirvoltQuitWait
- (void)waited:(NSTimer*)timer {
  (void)timer;
  carryOut(handshake().timedOut());
}
@end

namespace {

NSTimer*& waitTimer() {
  static NSTimer* timer = nil;
  return timer;
}

void carryOut(storage::QuitStep step) {
  if (step != storage::QuitStep::Quit) return;
  [waitTimer() invalidate];
  waitTimer() = nil;
  [NSApp replyToApplicationShouldTerminate:YES];
}

// The main window's web view: the content view of the first window that shows one.
MirvoltWebView* mainWebView(NSWindow** window) {
  for (NSWindow* each in [NSApp windows]) {
    if ([[each contentView] isKindOfClass:[MirvoltWebView class]]) {
      *window = each;
      return static_cast<MirvoltWebView*>([each contentView]);
    }
  }
  return nil;
}

}  // namespace

namespace mirvolt::cocoa {

NSApplicationTerminateReply terminateAfterLastSave(NSApplication* application) {
  (void)application;
  NSWindow* window = nil;
  MirvoltWebView* webView = mainWebView(&window);
  const bool frameCanAnswer =
      webView && storageDocumentReported() &&
      core::onTop([webView committedAddress]).document == core::TopDocument::HostPage;
  switch (handshake().quitRequested(frameCanAnswer)) {
    case storage::QuitStep::Quit: return NSTerminateNow;
    case storage::QuitStep::None: return NSTerminateCancel;  // the first quit is on its way
    case storage::QuitStep::HideAndAsk: break;
  }
  [window orderOut:nil];
  static MirvoltQuitWait* target = [[MirvoltQuitWait alloc] init];
  NSTimer* timer =
      [NSTimer timerWithTimeInterval:static_cast<double>(storage::kFinalMapWait.count()) / 1000.0
                              target:target
                            selector:@selector(waited:)
                            userInfo:nil
                             repeats:NO];
  [[NSRunLoop currentRunLoop] addTimer:timer forMode:NSRunLoopCommonModes];
  waitTimer() = timer;
  askFinalMap(webView, ^{
    carryOut(handshake().finalMapWritten());
  });
  return NSTerminateLater;
}

void terminateOnSigterm() {
  // The default action would end the process at once; the source hands the signal to the loop.
  std::signal(SIGTERM, SIG_IGN);
  dispatch_source_t source =
      dispatch_source_create(DISPATCH_SOURCE_TYPE_SIGNAL, SIGTERM, 0, dispatch_get_main_queue());
  dispatch_source_set_event_handler(source, ^{
    [NSApp terminate:nil];
  });
  dispatch_resume(source);  // kept for the process
}

}  // namespace mirvolt::cocoa
