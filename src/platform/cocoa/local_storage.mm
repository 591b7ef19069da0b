// The dashboard's lasting localStorage on macOS: the storage script in its own content world in
// every frame (not main-frame-only; the script itself acts only in the dashboard frame), its
// handler with replies in that world alone, and the saved file. The core's StorageKeeper decides
// what is written and when the script restores; this file carries its answers.
#import "platform/cocoa/objc_parts.h"

#include <iostream>
#include <optional>
#include <string>

#include "core/dashboard_origin.hpp"
#include "core/page_scripts/page_scripts.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/product.hpp"
#include "core/storage/snapshot_file.hpp"
#include "core/storage/storage_keeper.hpp"

namespace {

namespace storage = mirvolt::core::storage;

struct StorageSide {
  StorageSide(std::string filePath, storage::StorageMap saved)
      : path(std::move(filePath)),
        keeper(std::string(mirvolt::core::kDashboardOrigin), std::move(saved)) {}

  std::string path;
  storage::StorageKeeper keeper;
  WKUserContentController* controller = nil;
  WKUserScript* script = nil;        // retained
  void (^finalWritten)(void) = nil;  // copied
  bool writeFailed = false;
};

StorageSide*& storageSide() {
  static StorageSide* side = nullptr;  // lives for the process
  return side;
}

NSString* storageWorldName() {
  return mirvolt::cocoa::toNSString(mirvolt::core::protocol::kStorageWorld);
}

// The storage script as the keeper wants it now. WebKit removes user scripts only all at once:
// the others are put back as they were.
void putScript(StorageSide& side) API_AVAILABLE(macos(11.0)) {
  WKContentWorld* world = [WKContentWorld worldWithName:storageWorldName()];
  const std::string source = mirvolt::core::scripts::localStorageScript(
      mirvolt::core::kDashboardOrigin, side.keeper.restoreItems());
  WKUserScript* script =
      [[WKUserScript alloc] initWithSource:mirvolt::cocoa::toNSString(source)
                             injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                          forMainFrameOnly:NO
                            inContentWorld:world];
  if (side.script) {
    NSArray<WKUserScript*>* kept = [[[side.controller userScripts] copy] autorelease];
    [side.controller removeAllUserScripts];
    for (WKUserScript* other in kept)
      if (other != side.script) [side.controller addUserScript:other];
    [side.script release];
  }
  side.script = script;
  [side.controller addUserScript:script];
}

void handleReport(StorageSide& side, const std::string& text) API_AVAILABLE(macos(11.0)) {
  const auto report = storage::parsePageReport(text);
  if (!report) return;
  auto answer = side.keeper.onReport(*report);
  if (answer.write) {
    const auto written = storage::writeSnapshot(side.path, *answer.write);
    if (!written && !side.writeFailed) {
      side.writeFailed = true;
      std::cerr << mirvolt::core::product::kProgramName
                << ": the dashboard's local storage could not be saved: " << written.error()
                << "\n";
    }
    if (side.keeper.onWritten(written.ok(), *answer.write)) answer.scriptChanged = true;
  }
  if (answer.scriptChanged) putScript(side);
  if (report->kind == storage::ReportKind::Final && side.finalWritten) {
    void (^done)(void) = side.finalWritten;
    side.finalWritten = nil;
    done();
    Block_release(done);
  }
}

}  // namespace

// The storage script's reports. The handler is registered in the storage world alone, so no
// page script of any frame can post to it; a message from another world is dropped all the same.
API_AVAILABLE(macos(11.0))
@interface MirvoltStorageHandler : NSObject <WKScriptMessageHandlerWithReply>
@end

@implementation MirvoltStorageHandler

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* errorMessage))replyHandler {
  (void)userContentController;
  id body = [message body];
  StorageSide* side = storageSide();
  if (side && [[[message world] name] isEqualToString:storageWorldName()] &&
      [body isKindOfClass:[NSString class]])
    handleReport(*side, mirvolt::cocoa::fromNSString(body));
  replyHandler(nil, nil);
}

@end

namespace mirvolt::cocoa {

void installLocalStorage(WKUserContentController* controller, const core::AppContext& context) {
  if (@available(macOS 11.0, *)) {
    NSArray<NSString*>* support =
        NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory, NSUserDomainMask, YES);
    if ([support count] == 0) return;
    const std::string folder =
        fromNSString([support objectAtIndex:0]) + "/" + context.config.identifier;
    const std::string path = storage::snapshotPath(folder, core::kDashboardOrigin);
    auto* side =
        new StorageSide(path, storage::loadSnapshot(path, core::kDashboardOrigin, std::cerr));
    side->controller = controller;
    storageSide() = side;
    MirvoltStorageHandler* handler = [[[MirvoltStorageHandler alloc] init] autorelease];
    [controller addScriptMessageHandlerWithReply:handler
                                    contentWorld:[WKContentWorld worldWithName:storageWorldName()]
                                            name:toNSString(core::protocol::kStorageHandler)];
    putScript(*side);
  }
}

bool storageDocumentReported() {
  const StorageSide* side = storageSide();
  return side && side->keeper.documentReported();
}

void askFinalMap(WKWebView* webView, void (^written)(void)) {
  StorageSide* side = storageSide();
  if (!side) return;
  if (@available(macOS 11.0, *)) {
    if (side->finalWritten) Block_release(side->finalWritten);
    side->finalWritten = Block_copy(written);
    const std::string script = core::scripts::finalMapScript(core::kDashboardOrigin);
    [webView evaluateJavaScript:toNSString(script)
                        inFrame:nil
                 inContentWorld:[WKContentWorld worldWithName:storageWorldName()]
              completionHandler:nil];
  }
}

}  // namespace mirvolt::cocoa
