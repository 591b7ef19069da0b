// The main window's web view: WKWebView with the shell's drag handling in front of WebKit's.
//
// WKWebView is the dragging destination of its own area and hands drags on to the page. These
// overrides answer every dragging-destination call themselves and never call super, so neither
// the host page nor the dashboard sees dragenter, dragover or drop, whatever the drag's source.
// Each call becomes the shell's drag event (kind, file paths, position from the view's top left
// corner) and goes to the window's event sink.
#import "platform/cocoa/objc_parts.h"

#include <string>
#include <vector>

@implementation MirvoltWebView {
  mirvolt::shell::DragEventSink dragEvents_;
}

- (mirvolt::shell::DragEventSink&)dragEvents {
  return dragEvents_;
}

// A click into the inactive window activates it and is not passed on to the page.
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
  (void)event;
  return NO;
}

- (std::vector<std::string>)filePathsOf:(id<NSDraggingInfo>)drag {
  std::vector<std::string> paths;
  NSArray* urls = [[drag draggingPasteboard]
      readObjectsForClasses:@[ [NSURL class] ]
                    options:@{NSPasteboardURLReadingFileURLsOnlyKey : @(YES)}];
  for (id item in urls) {
    if (![item isKindOfClass:[NSURL class]] || ![item isFileURL]) continue;
    const char* path = [item fileSystemRepresentation];
    if (path) paths.emplace_back(path);
  }
  return paths;
}

- (void)postDrag:(id<NSDraggingInfo>)drag kind:(mirvolt::shell::DragKind)kind {
  mirvolt::shell::DragEvent event;
  event.kind = kind;
  if (kind != mirvolt::shell::DragKind::Leave) event.paths = [self filePathsOf:drag];
  const NSPoint inView = [self convertPoint:[drag draggingLocation] fromView:nil];
  event.x = inView.x;
  event.y = [self isFlipped] ? inView.y : NSHeight([self bounds]) - inView.y;
  dragEvents_.post(event);
}

// Reporting a copy operation (rather than none) tells the system the drag is handled here.
- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender {
  [self postDrag:sender kind:mirvolt::shell::DragKind::Enter];
  return NSDragOperationCopy;
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender {
  [self postDrag:sender kind:mirvolt::shell::DragKind::Over];
  return NSDragOperationCopy;
}

- (void)draggingExited:(id<NSDraggingInfo>)sender {
  [self postDrag:sender kind:mirvolt::shell::DragKind::Leave];
}

- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender {
  (void)sender;
  return YES;
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender {
  [self postDrag:sender kind:mirvolt::shell::DragKind::Drop];
  return YES;
}

- (void)concludeDragOperation:(id<NSDraggingInfo>)sender {
  (void)sender;
}

- (void)draggingEnded:(id<NSDraggingInfo>)sender {
  (void)sender;
}

@end
