// The main window's content on macOS: the window's own bars (the site bar, the notice) each in a
// strip of its own at the top, in the order they were added, and the web view below them in the
// room they leave, so that no bar covers the page.
#import "platform/cocoa/objc_parts.h"

@implementation MirvoltWindowColumn {
  NSView* _webView;       // retained as a subview
  NSMutableArray* _bars;  // top to bottom
}

- (instancetype)initWithFrame:(NSRect)frame webView:(NSView*)webView {
  self = [super initWithFrame:frame];
  if (!self) return nil;
  _webView = webView;
  _bars = [[NSMutableArray alloc] init];
  [self setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
  [self addSubview:webView];
  [self tile];
  return self;
}

- (void)dealloc {
  [_bars release];
  [super dealloc];
}

// Top-down coordinates: the first bar is at y 0.
- (BOOL)isFlipped {
  return YES;
}

- (void)addBar:(NSView*)bar {
  [_bars addObject:bar];
  [self addSubview:bar];
  [self tile];
}

- (void)tile {
  const NSRect bounds = [self bounds];
  CGFloat top = 0;
  for (NSView* bar in _bars) {
    if ([bar isHidden]) continue;
    const CGFloat height = NSHeight([bar frame]);
    [bar setFrame:NSMakeRect(0, top, NSWidth(bounds), height)];
    top += height;
  }
  [_webView setFrame:NSMakeRect(0, top, NSWidth(bounds), NSHeight(bounds) - top)];
}

- (void)resizeSubviewsWithOldSize:(NSSize)oldSize {
  (void)oldSize;
  [self tile];
}

@end
