// The command bridge's native side on WKWebView.
//
// Page side: the main-world bridge (bridge.js) and the global API scripts go into the page's
// world, the relay (bridge_relay.js, carrying the per-run key) into the bridge's own content
// world; all of them as user scripts for the main frame only, at document start, so no frame
// of the host page gets any of them. Native side: one script message handler with reply,
// registered in the bridge's world alone, so neither page code of the main world nor any frame
// can post to it.
//
// Every message is checked for where it came from before the core decides on it: the sender
// must be the main frame of this web view, in the bridge's world, and the security origin
// WebKit reports for that frame must agree with the frame's document address. The core
// (shell/bridge/dispatch.hpp) then checks the form and the key, classes the origin from that
// address, asks the permission gate and says what to do.
#import "platform/cocoa/objc_parts.h"

#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "platform/cocoa/appearance.hpp"
#include "shell/app_origin.hpp"
#include "shell/bridge/dispatch.hpp"
#include "shell/bridge/key.hpp"
#include "shell/bridge/page_scripts.hpp"

namespace bridge = mirvolt::shell::bridge;

API_AVAILABLE(macos(11.0))
@interface MirvoltBridgeHandler : NSObject <WKScriptMessageHandlerWithReply>
- (instancetype)initWithContext:(const mirvolt::shell::AppContext*)context
                    windowLabel:(const std::string&)windowLabel;
@end

@implementation MirvoltBridgeHandler {
  const mirvolt::shell::AppContext* context_;
  std::string windowLabel_;
  std::map<std::string, bridge::AppTheme> recordedThemes_;
}

- (instancetype)initWithContext:(const mirvolt::shell::AppContext*)context
                    windowLabel:(const std::string&)windowLabel {
  if ((self = [super init])) {
    context_ = context;
    windowLabel_ = windowLabel;
  }
  return self;
}

// The address of the sending document, or nothing when the sender is not the top-level
// document of a web view or when its address and its security origin disagree.
- (std::optional<std::string>)documentAddressOf:(WKScriptMessage*)message {
  WKFrameInfo* frame = [message frameInfo];
  if (!frame || ![frame isMainFrame] || ![message webView]) return std::nullopt;
  if (![[[message world] name] isEqualToString:mirvolt::cocoa::toNSString(bridge::kScriptWorld)])
    return std::nullopt;
  std::string address = mirvolt::cocoa::fromNSString([[[frame request] URL] absoluteString]);
  const bool originIsAppLocal =
      mirvolt::cocoa::serialisedOrigin([frame securityOrigin]) == mirvolt::shell::kAppOrigin;
  if (originIsAppLocal != mirvolt::shell::isAppLocalUrl(address)) return std::nullopt;
  return address;
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* errorMessage))replyHandler {
  (void)userContentController;
  // Every message is answered exactly once. A reply that is not a string is what the relay
  // takes for a failed request; answers meant for the page are JSON texts, so that a refusal
  // reaches it as a plain string (an error message here would become an Error object).
  const auto address = [self documentAddressOf:message];
  id body = [message body];
  // WebKit on macOS has no allow list for user scripts: the scripts are in every top-level
  // document, so a message from any document but the app-local one is dropped unparsed.
  if (!address || !mirvolt::shell::isAppLocalUrl(*address) ||
      ![body isKindOfClass:[NSString class]]) {
    replyHandler(nil, nil);
    return;
  }

  bridge::Session session;
  session.key = bridge::bridgeKey();
  session.table = &context_->permissions.table;
  session.windowLabel = windowLabel_;
  session.webviewLabel = windowLabel_;
  session.windowLabels = {windowLabel_};

  const bridge::Outcome outcome =
      bridge::dispatch(session, mirvolt::cocoa::fromNSString(body), *address);
  if (std::holds_alternative<bridge::Drop>(outcome)) {
    replyHandler(nil, nil);
  } else if (const auto* line = std::get_if<bridge::WriteLine>(&outcome)) {
    std::cout << line->line << '\n' << std::flush;
    replyHandler(nil, nil);
  } else if (const auto* reply = std::get_if<bridge::Reply>(&outcome)) {
    replyHandler(mirvolt::cocoa::toNSString(reply->json), nil);
  } else if (const auto* perform = std::get_if<bridge::Perform>(&outcome)) {
    replyHandler(mirvolt::cocoa::toNSString([self perform:*perform]), nil);
  }
}

// A granted action. WebKit calls the handler on the main thread.
- (std::string)perform:(const bridge::Perform&)perform {
  if (const auto* set = std::get_if<bridge::SetAppTheme>(&perform.action)) {
    if (set->theme == bridge::AppTheme::System)
      recordedThemes_.erase(set->label);
    else
      recordedThemes_[set->label] = set->theme;
    // Accepted now; the appearance changes on the main queue once this handler has returned.
    const bridge::AppTheme theme = set->theme;
    [[NSOperationQueue mainQueue] addOperationWithBlock:^{
      mirvolt::cocoa::setApplicationTheme(theme);
    }];
    return bridge::replyOk(perform.id, nullptr);
  }
  const auto& query = std::get<bridge::QueryTheme>(perform.action);
  std::optional<bridge::AppTheme> recorded;
  if (auto it = recordedThemes_.find(query.label); it != recordedThemes_.end())
    recorded = it->second;
  return bridge::replyOk(
      perform.id,
      std::string(bridge::effectiveTheme(recorded, mirvolt::cocoa::applicationLooksDark(), "")));
}

@end

namespace mirvolt::cocoa {
namespace {

WKUserScript* mainFrameScript(std::string_view source) {
  return [[[WKUserScript alloc] initWithSource:toNSString(source)
                                 injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                              forMainFrameOnly:YES] autorelease];
}

}  // namespace

void installBridge(WKUserContentController* controller, const shell::AppContext& context,
                   const shell::WindowConfig& window) {
  // The page world: the main-world bridge, then the global API scripts built on it.
  [controller addUserScript:mainFrameScript(bridge::mainWorldScript(window.label))];
  if (context.config.app.withGlobalApi)
    for (std::string_view script : context.globalApiScripts)
      [controller addUserScript:mainFrameScript(script)];

  // The relay and the handler need content worlds and replies (macOS 11). Before that the
  // main-world bridge finds no relay and rejects every call, and console lines are not written.
  if (@available(macOS 11.0, *)) {
    WKContentWorld* world = [WKContentWorld worldWithName:toNSString(bridge::kScriptWorld)];
    WKUserScript* relay =
        [[[WKUserScript alloc] initWithSource:toNSString(bridge::relayScript(bridge::bridgeKey()))
                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                             forMainFrameOnly:YES
                               inContentWorld:world] autorelease];
    [controller addUserScript:relay];
    MirvoltBridgeHandler* handler =
        [[[MirvoltBridgeHandler alloc] initWithContext:&context windowLabel:window.label]
            autorelease];
    // The controller keeps the handler.
    [controller addScriptMessageHandlerWithReply:handler
                                    contentWorld:world
                                            name:toNSString(bridge::kHandlerName)];
  }
}

}  // namespace mirvolt::cocoa
