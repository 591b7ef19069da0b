// Saving a download on macOS 11.3 and later: WKDownload asks its delegate for a destination;
// the save panel answers, opened in the user's Downloads folder with core::saveName's name, and
// asks by itself before it replaces a file. The destination is the panel's answer only
// (core::saveTarget), and the result goes to the window's notices (core::SaveProgress).
#import "platform/cocoa/objc_parts.h"

#include <optional>
#include <string>

#include "core/web_view/downloads.hpp"

namespace {

using namespace mirvolt;

int panelsOpen = 0;

std::string lastPathSegment(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

@implementation MirvoltDownloadSaver {
  MirvoltWindowNotices* _notices;  // not retained: the window keeps its notices
  NSWindow* _window;               // the panel's parent, if the view has one
  std::optional<core::SaveProgress> _progress;
}

+ (BOOL)panelOpen {
  return panelsOpen > 0 ? YES : NO;
}

- (instancetype)initWithNotices:(MirvoltWindowNotices*)notices window:(NSWindow*)window {
  self = [super init];
  if (!self) return nil;
  _notices = notices;
  _window = window;
  return self;
}

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler {
  (void)download;
  const std::string name = core::saveName(cocoa::fromNSString(suggestedFilename),
                                          cocoa::fromNSString([[response URL] absoluteString]));
  NSArray* found = NSSearchPathForDirectoriesInDomains(NSDownloadsDirectory, NSUserDomainMask, YES);
  NSString* downloads = [found count] > 0 ? [found objectAtIndex:0] : nil;
  const std::string folder =
      core::saveFolder(cocoa::fromNSString(downloads), cocoa::fromNSString(NSHomeDirectory()));
  NSSavePanel* panel = [NSSavePanel savePanel];
  [panel setDirectoryURL:[NSURL fileURLWithPath:cocoa::toNSString(folder) isDirectory:YES]];
  [panel setNameFieldStringValue:cocoa::toNSString(name)];
  ++panelsOpen;
  const NSModalResponse answer = [panel runModal];
  --panelsOpen;
  std::optional<core::SaveTarget> target;
  if (answer == NSModalResponseOK) {
    const std::string chosen = cocoa::fromNSString([[panel URL] path]);
    target = core::saveTarget(
        chosen, [[NSFileManager defaultManager] fileExistsAtPath:cocoa::toNSString(chosen)]);
  }
  if (!target) {
    completionHandler(nil);
    return;
  }
  NSURL* destination = [NSURL fileURLWithPath:cocoa::toNSString(target->path)];
  // WKDownload never writes over a file: one the panel was told to replace goes first.
  if (target->replace && ![[NSFileManager defaultManager] removeItemAtURL:destination
                                                                    error:nullptr]) {
    completionHandler(nil);
    return;
  }
  // The notice names the result; the bytes on the way are not followed here.
  _progress.emplace(lastPathSegment(target->path), target->path);
  completionHandler(destination);
}

- (void)downloadDidFinish:(WKDownload*)download {
  (void)download;
  if (_progress) [_notices downloadNotice:_progress->finished()];
}

- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(nullable NSData*)resumeData {
  (void)download;
  (void)resumeData;
  if (!_progress) return;
  const bool cancelled =
      [[error domain] isEqualToString:NSURLErrorDomain] && [error code] == NSURLErrorCancelled;
  if (auto notice = _progress->failed(cancelled)) [_notices downloadNotice:*notice];
}

@end
