// The capture guard on macOS (macOS 11 and later, which have replies to script messages): the
// core's guard script (capture_guard.js) in every frame's page world, and its handler with
// replies in the page world, answered by the process's core::CaptureCalls, as GTK's
// permission_policy.cpp does. Before macOS 11 no handler is registered, and the script, which
// finds none, leaves capture calls to the engine.
#import "platform/cocoa/objc_parts.h"

#include <optional>
#include <string>
#include <utility>

#include "core/bridge/key.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/page_scripts/scripts.hpp"
#include "core/web_view/capture_requests.hpp"

namespace {

using namespace mirvolt;

// The one web view's capture calls, for the life of the process.
core::CaptureCalls& captureCalls() {
  static core::CaptureCalls calls([]() -> std::optional<std::string> {
    auto ticket = core::bridge::randomHex(16);
    if (!ticket) return std::nullopt;
    return std::move(ticket).value();
  });
  return calls;
}

}  // namespace

API_AVAILABLE(macos(11.0))
@interface MirvoltCaptureGuardHandler : NSObject <WKScriptMessageHandlerWithReply>
@end

@implementation MirvoltCaptureGuardHandler

// "start" is answered with the call's ticket or null, an end with null.
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* errorMessage))replyHandler {
  (void)userContentController;
  std::optional<std::string> ticket;
  id body = [message body];
  if ([body isKindOfClass:[NSString class]]) {
    if (const auto call = core::parseCaptureCallMessage(cocoa::fromNSString(body)))
      ticket = captureCalls().onMessage(*call);
  }
  replyHandler(ticket ? cocoa::toNSString(*ticket) : nil, nil);
}

@end

namespace mirvolt::cocoa {

void installCaptureGuard(WKUserContentController* controller) {
  if (@available(macOS 11.0, *)) {
    WKContentWorld* page = [WKContentWorld pageWorld];
    [controller
        addUserScript:[[[WKUserScript alloc] initWithSource:toNSString(core::scripts::kCaptureGuard)
                                              injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                           forMainFrameOnly:NO
                                             inContentWorld:page] autorelease]];
    // The controller keeps the handler.
    [controller
        addScriptMessageHandlerWithReply:[[[MirvoltCaptureGuardHandler alloc] init] autorelease]
                            contentWorld:page
                                    name:toNSString(core::protocol::kCaptureHandler)];
  }
}

void captureDocumentCommitted() { captureCalls().documentCommitted(); }

void captureWebProcessReplaced() { captureCalls().webProcessReplaced(); }

}  // namespace mirvolt::cocoa
