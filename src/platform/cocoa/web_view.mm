// The main window's web view: WKWebView with the shell's drag handling in front of WebKit's.
//
// WKWebView is the dragging destination of its own area and hands drags on to the page. These
// overrides answer every dragging-destination call themselves and never call super, so neither
// the host page nor the dashboard sees dragenter, dragover or drop, whatever the drag's source.
// It also carries the web view's own key
// equivalents: history, reload and home.
#import "platform/cocoa/objc_parts.h"

#include <string>

#include "core/menus/view_shortcuts.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/page_scripts/scripts.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/first_click.hpp"
#include "core/web_view/web_policy.hpp"

namespace mirvolt::cocoa {
namespace {

NSDragOperation dragOperationFor(id<NSDraggingInfo> drag) {
  const NSDragOperation allowed = [drag draggingSourceOperationMask];
  const core::DragOffer offer{.copy = (allowed & NSDragOperationCopy) != 0,
                              .move = (allowed & NSDragOperationMove) != 0,
                              .link = (allowed & NSDragOperationLink) != 0};
  switch (core::dragOperation(offer)) {
    case core::DragOperation::Copy: return NSDragOperationCopy;
    case core::DragOperation::Move: return NSDragOperationMove;
    case core::DragOperation::Link: return NSDragOperationLink;
    case core::DragOperation::Refused: break;
  }
  return NSDragOperationNone;
}

}  // namespace
}  // namespace mirvolt::cocoa

@implementation MirvoltWebView {
  BOOL acceptFirstMouse_;
  std::string committedAddress_;
}

- (const std::string&)committedAddress {
  return committedAddress_;
}

- (void)setCommittedAddress:(const std::string&)address {
  committedAddress_ = address;
}

// AppKit asks only about the click that activates an inactive window; the window record's
// acceptFirstMouse says whether the page gets it, by the same decision as on GTK.
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
  (void)event;
  namespace first_click = mirvolt::core::first_click;
  return first_click::pressVerdict(acceptFirstMouse_, {.windowActive = false}) ==
         first_click::Verdict::Pass;
}

- (void)setAcceptFirstMouse:(BOOL)accept {
  acceptFirstMouse_ = accept;
}

// The web view's own key equivalents (Command+[, Command+], Command+R, Command+Shift+H), by the
// core's macViewShortcut; every other one goes on to the menu as before. The view scripts get
// no key handler here, so they leave keys alone.
- (BOOL)performKeyEquivalent:(NSEvent*)event {
  NSString* characters = [[event charactersIgnoringModifiers] lowercaseString];
  const NSEventModifierFlags flags = [event modifierFlags];
  if ([characters length] == 1) {
    const unichar c = [characters characterAtIndex:0];
    const mirvolt::core::menu::Modifiers modifiers{
        .shift = (flags & NSEventModifierFlagShift) != 0,
        .control = (flags & NSEventModifierFlagControl) != 0,
        .option = (flags & NSEventModifierFlagOption) != 0,
        .command = (flags & NSEventModifierFlagCommand) != 0};
    if (c < 0x80) {
      if (const auto command =
              mirvolt::core::view::macViewShortcut(static_cast<char>(c), modifiers)) {
        [self performViewCommand:*command];
        return YES;
      }
    }
  }
  return [super performKeyEquivalent:event];
}

- (void)performViewCommand:(mirvolt::core::view::ViewCommand)command {
  using mirvolt::core::view::ViewCommand;
  switch (command) {
    case ViewCommand::Back: [self goBack]; break;
    case ViewCommand::Forward: [self goForward]; break;
    case ViewCommand::Reload: {
      if (mirvolt::core::view::reloadTarget(committedAddress_) ==
          mirvolt::core::view::ReloadTarget::TopLevel) {
        [self reload];
      } else if (@available(macOS 11.0, *)) {
        WKContentWorld* world = [WKContentWorld
            worldWithName:mirvolt::cocoa::toNSString(mirvolt::core::protocol::kViewWorld)];
        [self evaluateJavaScript:mirvolt::cocoa::toNSString(mirvolt::core::scripts::kReloadFrame)
                         inFrame:nil
                  inContentWorld:world
               completionHandler:nil];
      }
      break;
    }
    case ViewCommand::Home: {
      NSURL* root = [NSURL URLWithString:mirvolt::cocoa::toNSString(mirvolt::core::kAppRootUrl)];
      [self loadRequest:[NSURLRequest requestWithURL:root]];
      break;
    }
  }
}

// The operation core::dragOperation picks from what the source allows (AppKit names no
// suggestion); any operation but none tells the system the drag is handled here.
- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender {
  return mirvolt::cocoa::dragOperationFor(sender);
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender {
  return mirvolt::cocoa::dragOperationFor(sender);
}

- (void)draggingExited:(id<NSDraggingInfo>)sender {
  (void)sender;
}

- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender {
  (void)sender;
  return YES;
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender {
  (void)sender;
  return YES;
}

- (void)concludeDragOperation:(id<NSDraggingInfo>)sender {
  (void)sender;
}

- (void)draggingEnded:(id<NSDraggingInfo>)sender {
  (void)sender;
}

@end
