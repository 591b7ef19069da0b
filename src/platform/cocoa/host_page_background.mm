// The web view's colour before the host page's first frame: the host page's background for the
// view's appearance (the core's choice, core/appearance/appearance.hpp), so that a dark window does
// not open with a light flash. WKWebView's public route is underPageBackgroundColor (macOS 12),
// which the view paints where the page has not painted; it is set from the view's effective
// appearance, which follows the application's and the system's, and set again each time that
// changes. Before macOS 12 WebKit offers no public way, and its default stays.
#import "platform/cocoa/objc_parts.h"

#include "core/appearance/appearance.hpp"

namespace mirvolt::cocoa {

bool appearanceIsDark(NSAppearance *appearance) {
  if (@available(macOS 10.14, *)) {
    NSString *match = [appearance
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    return [match isEqualToString:NSAppearanceNameDarkAqua];
  }
  return false;
}

}  // namespace mirvolt::cocoa

@implementation MirvoltWebView (HostPageBackground)

- (void)paintHostPageBackground {
  if (@available(macOS 12.0, *)) {
    const bool dark = mirvolt::cocoa::appearanceIsDark([self effectiveAppearance]);
    const mirvolt::core::appearance::Rgb rgb = mirvolt::core::appearance::hostPageBackground(dark);
    [self setUnderPageBackgroundColor:[NSColor colorWithSRGBRed:rgb.r / 255.0
                                                          green:rgb.g / 255.0
                                                           blue:rgb.b / 255.0
                                                          alpha:1.0]];
  }
}

- (void)viewDidChangeEffectiveAppearance {
  if (@available(macOS 10.14, *)) [super viewDidChangeEffectiveAppearance];
  [self paintHostPageBackground];
}

@end
