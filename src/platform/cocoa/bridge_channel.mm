// The command bridge's native side on WKWebView.
//
// Page side: the main-world bridge (bridge.js) and the global API scripts go into the page's
// world as user scripts for the main frame only, at document start, so no frame of the host
// page gets any of them. From macOS 11 the relay (bridge_relay.js, carrying the per-run key)
// goes into the bridge's own content world, and one script message handler with reply is
// registered in that world alone, so neither page code of the main world nor any frame can post
// to it. On macOS 10.13 to 10.15, which have neither content worlds nor replies, the page-world
// relay (bridge_relay.js without a key) posts to a plain handler, and answers go back by a
// script evaluated in the main frame.
//
// Every message is checked for where it came from before the core decides on it: the sender
// must be the main frame of this web view (in the bridge's world, where there is one), and the
// security origin WebKit reports for that frame must agree with the frame's document address.
// The core (core/bridge/dispatch.hpp) then checks the form and the key and says what to do.
#import "platform/cocoa/objc_parts.h"

#include <optional>
#include <string>
#include <utility>

#include "core/bridge/dispatch.hpp"
#include "core/bridge/key.hpp"
#include "core/page_scripts/page_scripts.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/top_document.hpp"
#include "platform/cocoa/console_writer.hpp"

namespace bridge = mirvolt::core::bridge;
namespace protocol = mirvolt::core::protocol;

namespace {

// What both message handlers share: where a message came from, and the core's decision on it.
class BridgeEndpoint {
 public:
  explicit BridgeEndpoint(std::string_view key) : key_(key) {}

  // The address of the sending document, or nothing when the sender is not the app-local
  // top-level document of a web view (by its address and its security origin alike). WebKit
  // on macOS has no allow list for user scripts, so the relay is in every top-level document;
  // a message from any other is dropped here, before its text is parsed.
  static std::optional<std::string> senderAddress(WKScriptMessage* message) {
    WKFrameInfo* frame = [message frameInfo];
    if (!frame || ![frame isMainFrame] || ![message webView]) return std::nullopt;
    std::string address = mirvolt::cocoa::fromNSString([[[frame request] URL] absoluteString]);
    const bool originIsAppLocal =
        mirvolt::cocoa::serialisedOrigin([frame securityOrigin]) == mirvolt::core::kAppOrigin;
    if (!originIsAppLocal || !mirvolt::core::hostPageOnTop(address)) return std::nullopt;
    return address;
  }

  // Decides one request text and carries the outcome out; returns the answer for the page (a
  // JSON text), or nothing when the request has none or was dropped.
  std::optional<std::string> handle(const std::string& text, const std::string& address,
                                    bool keyed) {
    const bridge::Outcome outcome = keyed ? bridge::dispatch(bridge::Session{key_}, text, address)
                                          : bridge::dispatchFromCheckedSender(text, address);
    if (const auto* line = std::get_if<bridge::WriteLine>(&outcome)) {
      mirvolt::cocoa::writeConsoleLine(line->line);
    } else if (const auto* reply = std::get_if<bridge::Reply>(&outcome)) {
      return reply->json;
    }
    return std::nullopt;
  }

 private:
  std::string_view key_;
};

}  // namespace

// macOS 11 and later: the handler with replies, in the bridge's own content world, fed by the
// keyed relay.
API_AVAILABLE(macos(11.0))
@interface MirvoltBridgeHandler : NSObject <WKScriptMessageHandlerWithReply>
- (instancetype)initWithEndpoint:(BridgeEndpoint*)endpoint;
@end

@implementation MirvoltBridgeHandler {
  BridgeEndpoint* endpoint_;
}

- (instancetype)initWithEndpoint:(BridgeEndpoint*)endpoint {
  if ((self = [super init])) endpoint_ = endpoint;
  return self;
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* errorMessage))replyHandler {
  (void)userContentController;
  // Every message is answered exactly once. A reply that is not a string is what the relay
  // takes for a failed request; answers meant for the page are JSON texts, so that a refusal
  // reaches it as a plain string (an error message here would become an Error object).
  auto address = BridgeEndpoint::senderAddress(message);
  if (![[[message world] name] isEqualToString:mirvolt::cocoa::toNSString(protocol::kBridgeWorld)])
    address.reset();
  id body = [message body];
  if (!address || ![body isKindOfClass:[NSString class]]) {
    replyHandler(nil, nil);
    return;
  }
  const auto answer = endpoint_->handle(mirvolt::cocoa::fromNSString(body), *address, true);
  replyHandler(answer ? mirvolt::cocoa::toNSString(*answer) : nil, nil);
}

@end

// macOS 10.13 to 10.15: a plain handler in the page world, fed by the page-world relay. Every
// frame of the page world can post to it, so only messages WebKit names as coming from the main
// frame are taken; each is answered by a call into that frame's page world.
@interface MirvoltPageWorldBridgeHandler : NSObject <WKScriptMessageHandler>
- (instancetype)initWithEndpoint:(BridgeEndpoint*)endpoint;
@end

@implementation MirvoltPageWorldBridgeHandler {
  BridgeEndpoint* endpoint_;
}

- (instancetype)initWithEndpoint:(BridgeEndpoint*)endpoint {
  if ((self = [super init])) endpoint_ = endpoint;
  return self;
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message {
  (void)userContentController;
  const auto address = BridgeEndpoint::senderAddress(message);
  WKWebView* webView = [message webView];
  if (!address || !webView) return;  // not the main frame: nobody there waits for an answer
  id body = [message body];
  if (![body isKindOfClass:[NSArray class]] || [body count] != 2) return;
  id tag = [body objectAtIndex:0];
  id text = [body objectAtIndex:1];
  if (![tag isKindOfClass:[NSString class]] || ![text isKindOfClass:[NSString class]]) return;
  const auto answer = endpoint_->handle(mirvolt::cocoa::fromNSString(text), *address, false);
  const std::string script =
      bridge::pageWorldAnswerScript(mirvolt::cocoa::fromNSString(tag), answer);
  [webView evaluateJavaScript:mirvolt::cocoa::toNSString(script) completionHandler:nil];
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

core::Result<void> installBridge(WKUserContentController* controller,
                                 const core::AppContext& context,
                                 const core::WindowConfig& window) {
  MIRVOLT_TRY(const std::string_view key, bridge::bridgeKey());
  // The page world: the main-world bridge, then the global API scripts built on it.
  [controller addUserScript:mainFrameScript(bridge::mainWorldScript(window.label))];
  if (context.config.app.withGlobalApi)
    for (std::string_view script : context.globalApiScripts)
      [controller addUserScript:mainFrameScript(script)];

  // The endpoint lives as long as the controller, which is the rest of the process.
  auto* endpoint = new BridgeEndpoint(key);
  // The keyed relay and the handler with replies need content worlds (macOS 11). Before that,
  // the page-world relay and a plain handler, which trusts the sender frame WebKit names.
  if (@available(macOS 11.0, *)) {
    WKContentWorld* world = [WKContentWorld worldWithName:toNSString(protocol::kBridgeWorld)];
    WKUserScript* relay =
        [[[WKUserScript alloc] initWithSource:toNSString(bridge::relayScript(key))
                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                             forMainFrameOnly:YES
                               inContentWorld:world] autorelease];
    [controller addUserScript:relay];
    MirvoltBridgeHandler* handler =
        [[[MirvoltBridgeHandler alloc] initWithEndpoint:endpoint] autorelease];
    // The controller keeps the handler.
    [controller addScriptMessageHandlerWithReply:handler
                                    contentWorld:world
                                            name:toNSString(protocol::kBridgeHandler)];
  } else {
    [controller addUserScript:mainFrameScript(bridge::pageWorldRelayScript())];
    MirvoltPageWorldBridgeHandler* handler =
        [[[MirvoltPageWorldBridgeHandler alloc] initWithEndpoint:endpoint] autorelease];
    [controller addScriptMessageHandler:handler name:toNSString(protocol::kBridgeHandler)];
  }
  return {};
}

}  // namespace mirvolt::cocoa
