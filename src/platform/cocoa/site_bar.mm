// The site bar on macOS: the shown site's name (core::siteBarFor decides when and what) and
// "Back to the Dashboard", in a strip of the window's column above the web view while a document
// other than the host page is on top. One per web view.
#import "platform/cocoa/objc_parts.h"

#include <string>

#include "core/web_view/context_menu.hpp"
#include "core/web_view/site_bar.hpp"

using namespace mirvolt;

@implementation MirvoltSiteBar {
  MirvoltWebView* _webView;      // not retained: the window keeps it
  MirvoltWindowColumn* _column;  // not retained: it holds this bar
  NSTextField* _label;
  NSButton* _button;
}

- (instancetype)initWithWebView:(MirvoltWebView*)webView column:(MirvoltWindowColumn*)column {
  const CGFloat width = NSWidth([column bounds]);
  self = [super initWithFrame:NSMakeRect(0, 0, width, 36)];
  if (!self) return nil;
  _webView = webView;
  _column = column;
  _label = [[NSTextField alloc] initWithFrame:NSMakeRect(12, 8, width - 220, 20)];
  [_label setEditable:NO];
  [_label setSelectable:NO];
  [_label setBordered:NO];
  [_label setDrawsBackground:NO];
  [_label setAutoresizingMask:NSViewWidthSizable];
  // The end of a long host (the part a look-alike cannot copy) stays in view.
  [[_label cell] setLineBreakMode:NSLineBreakByTruncatingHead];
  _button = [[NSButton alloc] initWithFrame:NSMakeRect(width - 200, 4, 188, 28)];
  [_button setTitle:cocoa::toNSString(core::context_menu::kBackToDashboard)];
  [_button setTarget:self];
  [_button setAction:@selector(backToDashboard:)];
  [_button setAutoresizingMask:NSViewMinXMargin];
  [self setAutoresizingMask:NSViewWidthSizable];
  [self addSubview:_label];
  [self addSubview:_button];
  [self setHidden:YES];
  return self;
}

- (void)dealloc {
  [_label release];
  [_button release];
  [super dealloc];
}

- (void)topLevelCommitted:(const std::string&)address {
  const auto shown = core::siteBarFor(address);
  // Plain text: the page's address chose it.
  if (shown) [_label setStringValue:cocoa::toNSString(shown->site)];
  [self setHidden:shown ? NO : YES];
  [_column tile];
}

- (void)backToDashboard:(id)sender {
  (void)sender;
  [_webView performViewCommand:core::view::ViewCommand::Home];
}

@end
